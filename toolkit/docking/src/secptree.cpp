// The control-bar manager base and the persistent tree.
#include <toolkit/secptree.h>

#include <algorithm>
#include <cstdlib>

// Keeps a tree of named nodes that hold string key/value pairs, and writes it to or reads it from
// a storage object. The factory owns the nodes it makes and a node owns its pairs, while the child
// list and parent pointer only refer to other nodes. Create must succeed before a node takes
// values or children or can be saved. Numbers, flags and byte blocks become text on the way into
// SetStringValue, and the getters turn that text back after GetStringValue. SaveTo and LoadFrom
// work downward from a node and identify each one by its path.
IMPLEMENT_DYNAMIC(SECControlBarManager, CObject)
IMPLEMENT_DYNCREATE(SECPersistentTreeNode, CObject)

SECPTNFactory::~SECPTNFactory() {
  for (POSITION pos = m_listNodes.GetHeadPosition(); pos;)
    delete static_cast<SECPersistentTreeNode*>(m_listNodes.GetNext(pos));
  m_listNodes.RemoveAll();
}

SECPersistentTreeNode* SECPTNFactory::CreateNode(LPCTSTR lpszName, SECPersistentTreeNode* pParent) {
  auto* node = static_cast<SECPersistentTreeNode*>(RUNTIME_CLASS(SECPersistentTreeNode)->CreateObject());
  if (!node) return nullptr;
  // The node joins the list before Create runs. If Create refuses it, for instance because a
  // sibling has the same name, it must leave the list before the delete, or the destructor would
  // delete it again. The returned pointer stays owned by the factory.
  POSITION at = m_listNodes.AddTail(node);
  if (node->Create(lpszName, pParent) != 0) {
    m_listNodes.RemoveAt(at);
    delete node;
    return nullptr;
  }
  return node;
}

SECPersistentTreeNode::SECPersistentTreeNode() : m_pParent(nullptr), m_bCreated(FALSE) {}

SECPersistentTreeNode::~SECPersistentTreeNode() {
  // Frees the pairs only; m_children just refers to nodes that are owned elsewhere.
  for (auto* p : m_values) delete p;
}

int SECPersistentTreeNode::Create(LPCTSTR lpszName, SECPersistentTreeNode* pParent) {
  int code = 0;
  // Both checks run before the return, so the result can combine two flags, and the node is then
  // unchanged.
  if (m_bCreated) code |= SEC_PTN_ALREADY_CREATED;
  if (!lpszName || !*lpszName) code |= SEC_PTN_NO_NAME;
  if (code) return code;
  m_strName = lpszName;
  m_pParent = pParent;
  if (pParent) {
    m_bCreated = TRUE;  // the parent checks the child's name
    const int r = pParent->AddChild(this);
    // A refusal by the parent puts the node back to uncreated and detached, so Create can be
    // called again with another name.
    if (r != 0) {
      m_bCreated = FALSE;
      m_pParent = nullptr;
      return r == SEC_PTN_CHILD_EXISTS ? SEC_PTN_CHILD_EXISTS : SEC_PTN_FAILED;
    }
  }
  m_bCreated = TRUE;
  return 0;
}

int SECPersistentTreeNode::AddChild(SECPersistentTreeNode* pNode) {
  if (!m_bCreated) return SEC_PTN_NOT_CREATED;
  if (!pNode) return SEC_PTN_NO_NAME;
  if (FindChildNode(pNode->m_strName)) return SEC_PTN_CHILD_EXISTS;
  m_children.push_back(pNode);
  return 0;
}

SECPersistentTreeNode::SECPersTreeNodeKeyValuePair* SECPersistentTreeNode::FindValue(LPCTSTR lpszKey) {
  if (!lpszKey || !*lpszKey) return nullptr;
  for (auto* p : m_values)
    if (p->m_strKey == lpszKey) return p;
  return nullptr;
}

SECPersistentTreeNode* SECPersistentTreeNode::FindChildNode(LPCTSTR lpszName) {
  if (!lpszName || !*lpszName) return nullptr;
  for (auto* c : m_children)
    if (c->m_strName == lpszName) return c;
  return nullptr;
}

int SECPersistentTreeNode::SetStringValue(LPCTSTR lpszKey, LPCTSTR lpszValue, BOOL bOverwrite) {
  // Problems add up in code, so one result can carry several flags, and a pair is added or changed
  // only when there are none.
  int code = m_bCreated ? 0 : SEC_PTN_NOT_CREATED;
  if (!lpszKey || !*lpszKey) code |= SEC_PTN_NO_KEY;
  SECPersTreeNodeKeyValuePair* pair = FindValue(lpszKey);
  if (pair && !bOverwrite) code |= SEC_PTN_KEY_EXISTS;
  if (code) return code;
  if (!pair) {
    pair = new SECPersTreeNodeKeyValuePair;
    pair->m_strKey = lpszKey;
    m_values.push_back(pair);
  }
  pair->m_strValue = lpszValue ? lpszValue : "";
  return 0;
}

int SECPersistentTreeNode::SetLongValue(LPCTSTR lpszKey, long lValue, BOOL bOverwrite) {
  CString s;
  s.Format("%ld", lValue);
  return SetStringValue(lpszKey, s, bOverwrite);
}

int SECPersistentTreeNode::SetBoolValue(LPCTSTR lpszKey, BOOL bValue, BOOL bOverwrite) {
  return SetStringValue(lpszKey, bValue ? "True" : "False", bOverwrite);
}

int SECPersistentTreeNode::SetBinaryValue(LPCTSTR lpszKey, const BYTE* pData, UINT nLength, BOOL bOverwrite) {
  if (!pData) return SEC_PTN_NO_DATA;
  std::string text;
  text.reserve(size_t(nLength) * 2);
  // Each byte becomes two letters from 'A' to 'P', low half first: 0x3A gives 'A' + 10 and 'A' +
  // 3, so "KD".
  for (UINT i = 0; i < nLength; ++i) {
    text.push_back(char('A' + (pData[i] & 0x0F)));
    text.push_back(char('A' + (pData[i] >> 4)));
  }
  if (text.size() <= 250) return SetStringValue(lpszKey, text.c_str(), bOverwrite);
  // Rounds up, so the last piece may be short: 126 bytes make 252 letters, (252 + 249) / 250 = 2
  // pieces, of 250 and 2 letters. With 125 bytes the text is exactly 250 letters and stays under
  // the plain key.
  const long pieces = long((text.size() + 249) / 250);
  CString countKey;
  countKey.Format("%s%s", lpszKey, "_BinCount");
  if (int r = SetLongValue(countKey, pieces, TRUE)) return r;
  for (long i = 0; i < pieces; ++i) {
    CString key;
    key.Format("%s%s%d", lpszKey, "_BinVal", int(i));
    if (int r = SetStringValue(key, text.substr(size_t(i) * 250, 250).c_str(), TRUE)) return r;
  }
  return 0;
}

int SECPersistentTreeNode::RemoveValue(LPCTSTR lpszKey) {
  if (!FindValue(lpszKey)) return SEC_PTN_NO_SUCH_KEY;
  // The predicate frees the matching pair while remove_if closes the gap; the erase must follow at
  // once, as the tail of the vector may still hold freed pointers.
  auto it = std::remove_if(m_values.begin(), m_values.end(), [&](SECPersTreeNodeKeyValuePair* p) {
    if (p->m_strKey != lpszKey) return false;
    delete p;
    return true;
  });
  m_values.erase(it, m_values.end());
  return 0;
}

int SECPersistentTreeNode::GetStringValue(LPCTSTR lpszKey, CString& strValue, LPCTSTR lpszDefault) {
  // The default is stored first, so strValue is defined even when the key is not found.
  strValue = lpszDefault ? lpszDefault : "";
  if (SECPersTreeNodeKeyValuePair* p = FindValue(lpszKey)) {
    strValue = p->m_strValue;
    return 0;
  }
  return SEC_PTN_NO_SUCH_KEY;
}

int SECPersistentTreeNode::GetLongValue(LPCTSTR lpszKey, long& lValue, long lDefault) {
  lValue = lDefault;
  CString s;
  const int r = GetStringValue(lpszKey, s);
  // The default covers a missing key only: "12abc" reads as 12, and text without leading digits
  // reads as 0, both with result 0.
  if (r == 0) lValue = std::strtol(s, nullptr, 10);
  return r;
}

int SECPersistentTreeNode::GetIntValue(LPCTSTR lpszKey, int& nValue, int nDefault) {
  long v = nDefault;
  const int r = GetLongValue(lpszKey, v, nDefault);
  nValue = int(v);
  return r;
}

int SECPersistentTreeNode::GetUIntValue(LPCTSTR lpszKey, UINT& nValue, UINT nDefault) {
  long v = long(nDefault);
  const int r = GetLongValue(lpszKey, v, long(nDefault));
  nValue = UINT(v);
  return r;
}

int SECPersistentTreeNode::GetDWordValue(LPCTSTR lpszKey, DWORD& dwValue, DWORD dwDefault) {
  long v = long(dwDefault);
  const int r = GetLongValue(lpszKey, v, long(dwDefault));
  dwValue = DWORD(v);
  return r;
}

int SECPersistentTreeNode::GetBoolValue(LPCTSTR lpszKey, BOOL& bValue, BOOL bDefault) {
  bValue = bDefault;
  CString s;
  const int r = GetStringValue(lpszKey, s);
  if (r == 0) {
    s.MakeUpper();
    // Letter case is ignored, and any other stored text, such as "1", gives FALSE rather than the
    // default.
    bValue = s == "TRUE";
  }
  return r;
}

int SECPersistentTreeNode::GetBinaryValue(LPCTSTR lpszKey, BYTE** ppData, UINT* pnLength) {
  if (!ppData || !pnLength) return SEC_PTN_NO_DATA;
  *ppData = nullptr;
  *pnLength = 0;
  CString text;
  CString countKey;
  countKey.Format("%s%s", lpszKey, "_BinCount");
  long pieces = 0;
  // A stored count selects the split form, whose pieces are joined by rising index; without one
  // the text comes from the key itself.
  if (GetLongValue(countKey, pieces) == 0) {
    for (long i = 0; i < pieces && i < 1000000; ++i) {
      CString key, piece;
      key.Format("%s%s%d", lpszKey, "_BinVal", int(i));
      if (GetStringValue(key, piece) == 0) text += piece;
    }
  } else if (GetStringValue(lpszKey, text) != 0) {
    return SEC_PTN_NO_SUCH_KEY;
  }
  if (text.IsEmpty()) return SEC_PTN_FAILED;
  const UINT n = UINT(text.GetLength() / 2);
  BYTE* out = new BYTE[n];
  // Undoes the low-half-first order: "KD" gives 10 + 16 * 3 = 58, which is 0x3A. The caller
  // receives the array and must free it with delete[].
  for (UINT i = 0; i < n; ++i) out[i] = BYTE(((text[int(2 * i)] - 'A') + 16 * (text[int(2 * i + 1)] - 'A')) & 0xFF);
  *ppData = out;
  *pnLength = n;
  return 0;
}

void SECPersistentTreeNode::GetPath(CStringArray& path) const {
  path.RemoveAll();
  // The path runs from this node up to the root, so its own name is element 0.
  for (const SECPersistentTreeNode* n = this; n; n = n->m_pParent) path.Add(n->m_strName);
}

void SECPersistentTreeNode::GetChildNames(CStringArray& names) const {
  names.RemoveAll();
  for (auto* c : m_children) names.Add(c->m_strName);
}

BOOL SECPersistentTreeNode::SaveTo(SECPTNStorage* pStorage) {
  if (!m_bCreated || !pStorage) return FALSE;
  CStringArray path, children;
  GetPath(path);
  GetChildNames(children);
  BOOL ok = pStorage->BeginNode(path);
  // The storage call stands left of && so that it still runs after an earlier failure; one bad
  // value lowers the result but does not stop the rest.
  for (auto* p : m_values) ok = pStorage->Value(path, p->m_strKey, p->m_strValue) && ok;
  ok = pStorage->EndNode(path, children) && ok;
  for (auto* c : m_children) ok = c->SaveTo(pStorage) && ok;
  return ok;
}

BOOL SECPersistentTreeNode::LoadFrom(SECPTNStorage* pStorage) {
  if (!m_bCreated || !pStorage) return FALSE;
  CStringArray path, children, keys, values;
  GetPath(path);
  if (!pStorage->ReadNode(path, children, keys, values)) return FALSE;
  for (INT_PTR i = 0; i < keys.GetSize() && i < values.GetSize(); ++i) SetStringValue(keys[i], values[i], TRUE);
  for (INT_PTR i = 0; i < children.GetSize(); ++i)
    if (SECPersistentTreeNode* child = m_factory.CreateNode(children[i], this)) child->LoadFrom(pStorage);
  return TRUE;
}
