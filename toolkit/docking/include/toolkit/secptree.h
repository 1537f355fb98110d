// SECControlBarManager (what a frame's bar manager adds to the saved
// layout) and the persistent tree: named nodes with string values.
#pragma once

#include <platform/ctrlbar.h>

#include <string>
#include <vector>

// Holds saved settings as a tree of named nodes and gives a frame's bar manager hooks to store its
// own state in it. A node gets its name and parent in Create, keeps its values as text under keys,
// and is saved to or loaded from a SECPTNStorage, which addresses it by its path. Most node
// operations answer with a SEC_PTN code and hand values back through reference or pointer
// parameters.
class SECControlBarInfo;
class SECControlBarInfoEx;
class SECPersistentTreeNode;

// The storage a tree saves to and loads from (the system has none).
class SECPTNStorage {
 public:
  virtual ~SECPTNStorage() = default;
  // Carries the node's full path, so a storage can tell apart nodes of equal name under different
  // parents without tracking where it is.
  virtual BOOL BeginNode(const CStringArray& path) = 0;
  virtual BOOL Value(const CStringArray& path, const CString& key, const CString& value) = 0;
  virtual BOOL EndNode(const CStringArray& path, const CStringArray& children) = 0;
  virtual BOOL ReadNode(const CStringArray& path, CStringArray& children, CStringArray& keys, CStringArray& values) = 0;
};

class SECPTNFactory {
 public:
  // Ten is the list's allocation block, not a limit: an eleventh entry makes it allocate another
  // block.
  SECPTNFactory() : m_listNodes(10) {}
  virtual ~SECPTNFactory();
  SECPersistentTreeNode* CreateNode(LPCTSTR lpszName, SECPersistentTreeNode* pParent);
  CPtrList m_listNodes;
};

class SECControlBarManager : public CObject {
  DECLARE_DYNAMIC(SECControlBarManager)
 public:
  explicit SECControlBarManager(CFrameWnd* pFrameWnd = nullptr) : m_pFrameWnd(pFrameWnd) {}
  virtual CFrameWnd* GetFrameWnd() { return m_pFrameWnd; }
  // The base manager keeps no state of its own and succeeds for any node but null, so an override
  // is needed only where there is something to store.
  virtual BOOL LoadTreeState(SECPersistentTreeNode* pNode) { return pNode != nullptr; }
  virtual void LoadState(LPCTSTR lpszProfileName) {}
  virtual BOOL SaveTreeState(SECPTNFactory& factory, SECPersistentTreeNode* pNode) { return pNode != nullptr; }
  virtual void SaveState(LPCTSTR lpszProfileName) {}
  virtual int GetBarTypeID(CControlBar* pBar) { return 0; }
  virtual SECControlBarInfoEx* CreateBarInfoEx(SECControlBarInfo* pInfo) { return nullptr; }
  virtual CControlBar* CreateBar(SECControlBarInfo* pInfo) { return nullptr; }
  // While the toolbars are being customized the frames ignore their close boxes.
  virtual BOOL IsInCustomizeMode() const { return FALSE; }
  CFrameWnd* m_pFrameWnd;
};

// Result codes of the node operations.
#define SEC_PTN_ALREADY_CREATED 1
#define SEC_PTN_NOT_CREATED 2
#define SEC_PTN_NO_NAME 4
#define SEC_PTN_NO_KEY 8
#define SEC_PTN_KEY_EXISTS 16
#define SEC_PTN_CHILD_EXISTS 32
#define SEC_PTN_NO_SUCH_KEY 64
#define SEC_PTN_NO_DATA 128
#define SEC_PTN_ENCODING 256
// The codes above are single bits, while this one has the low sixteen set and so overlaps each of
// them: 0xFFFF & 8 is 8. Tell it apart by equality, not by a bit mask.
#define SEC_PTN_FAILED 0xFFFF

class SECPersistentTreeNode : public CObject {
  DECLARE_DYNCREATE(SECPersistentTreeNode)
 public:
  struct SECPersTreeNodeKeyValuePair {
    CString m_strKey;
    CString m_strValue;
  };
  // Runtime creation needs a constructor without arguments, so name and parent come later, in
  // Create.
  SECPersistentTreeNode();
  ~SECPersistentTreeNode() override;

  virtual int Create(LPCTSTR lpszName, SECPersistentTreeNode* pParent);
  virtual int SetLongValue(LPCTSTR lpszKey, long lValue, BOOL bOverwrite = TRUE);
  virtual int SetStringValue(LPCTSTR lpszKey, LPCTSTR lpszValue, BOOL bOverwrite = TRUE);
  virtual int SetBoolValue(LPCTSTR lpszKey, BOOL bValue, BOOL bOverwrite = TRUE);
  virtual int SetBinaryValue(LPCTSTR lpszKey, const BYTE* pData, UINT nLength, BOOL bOverwrite = TRUE);
  virtual int RemoveValue(LPCTSTR lpszKey);
  virtual int GetStringValue(LPCTSTR lpszKey, CString& strValue, LPCTSTR lpszDefault = "");
  virtual int GetIntValue(LPCTSTR lpszKey, int& nValue, int nDefault = 0);
  virtual int GetUIntValue(LPCTSTR lpszKey, UINT& nValue, UINT nDefault = 0);
  virtual int GetLongValue(LPCTSTR lpszKey, long& lValue, long lDefault = 0);
  virtual int GetDWordValue(LPCTSTR lpszKey, DWORD& dwValue, DWORD dwDefault = 0);
  virtual int GetBoolValue(LPCTSTR lpszKey, BOOL& bValue, BOOL bDefault = FALSE);
  // The caller frees *ppData with delete[].
  virtual int GetBinaryValue(LPCTSTR lpszKey, BYTE** ppData, UINT* pnLength);
  virtual BOOL SaveTo(SECPTNStorage* pStorage);
  virtual BOOL LoadFrom(SECPTNStorage* pStorage);
  virtual int AddChild(SECPersistentTreeNode* pNode);

  SECPersTreeNodeKeyValuePair* FindValue(LPCTSTR lpszKey);
  SECPersistentTreeNode* FindChildNode(LPCTSTR lpszName);
  const CString& GetNodeName() const { return m_strName; }
  void GetPath(CStringArray& path) const;
  void GetChildNames(CStringArray& names) const;

  CString m_strName;
  SECPersistentTreeNode* m_pParent;
  // Held by value, so the factory must be defined above this class; the factory itself needs only
  // the forward declaration of the node.
  SECPTNFactory m_factory;
  std::vector<SECPersistentTreeNode*> m_children;
  std::vector<SECPersTreeNodeKeyValuePair*> m_values;
  BOOL m_bCreated;
};
