/*
 * Saves and loads settings as XML through one set of Value calls, whose direction depends on the
 * archive's mode. GetNode pushes an element on a stack, Value works on the element at its top, and
 * CloseNode pops it, so the calls must be paired. When storing, elements are built detached and
 * joined to their parent on closing; when loading, they are looked up by name and occurrence or by
 * position in a child list. A missing element leaves the caller's value as it was, and unusable
 * numbers are collected in m_badValues without ending the load.
 */
#include <sorvane/xml_archive.h>

#include <platform/cnumber.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <platform/exceptions.h>
#include <platform/mbstring.h>
#include <platform/namedfile.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace quilex::sorvane {

namespace {

// Elements with the name among the descendants of node, in document order.
xmlNode* FindDescendant(xmlNode* node, const char* name, int& remaining) {
  for (xmlNode* child = node ? node->children : nullptr; child; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    if (xmlStrcmp(child->name, reinterpret_cast<const xmlChar*>(name)) == 0) {
      if (remaining == 0) return child;
      --remaining;
    }
    if (xmlNode* hit = FindDescendant(child, name, remaining)) return hit;
  }
  return nullptr;
}

bool IsValidUtf8(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the number of continuation bytes: 110xxxxx one, 1110xxxx two, 11110xxx
    // three. Anything else is no lead byte and yields -1.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // Also refuses a sequence cut off by the end: a final 0xE9 asks for two more bytes that are
    // not there.
    if (extra < 0 || i + extra >= s.size()) return false;
    for (int k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += extra + 1;
  }
  return true;
}

// Text that XML can carry: bytes of another code page are taken as Latin-1,
// control characters XML cannot hold become '?'.
std::string XmlSafeText(const std::string& in) {
  std::string s;
  if (IsValidUtf8(in)) {
    s = in;
  } else {
    for (unsigned char c : in) {
      if (c < 0x80) {
        s += static_cast<char>(c);
      } else {
        // Latin-1 codes equal the Unicode code points, so two bytes suffice: 0xE9 becomes 0xC3
        // 0xA9.
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
  }
  // Going byte by byte is enough, because every byte of a multi-byte UTF-8 sequence is 0x80 or
  // above.
  for (char& c : s) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 && u != '\t' && u != '\n' && u != '\r') c = '?';
  }
  return s;
}

// The error belongs to the parser context, so this must be called before the context is freed. The
// line number is appended after the shortening and therefore always shows.
std::string ParseErrorText(xmlParserCtxtPtr ctxt) {
  const xmlError* err = xmlCtxtGetLastError(ctxt);
  if (!err || !err->message) return "the file is not well-formed XML";
  std::string msg = err->message;
  while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
  char line[64];
  std::snprintf(line, sizeof line, " (line %d)", err->line);
  // the reader quotes names of the file, which may be tens of kilobytes long
  return quilex::ShownStart(msg) + line;
}

}  // namespace

CXMLArchive::CXMLArchive(Mode mode) : m_bLoading(mode == load) {
  // A loading archive has no document until LoadMemory succeeds; GetNode then returns nodes
  // without an element.
  if (!m_bLoading) m_pDoc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
}

CXMLArchive::~CXMLArchive() {
  m_nodes.clear();
  if (m_pDoc) xmlFreeDoc(m_pDoc);
}

// Tells a file over the size limit from one that cannot be opened by the errno that the read
// leaves behind.
bool CXMLArchive::LoadFile(const std::string& path, std::string& error) {
  std::string data;
  if (!quilex::ReadNamedFile(path.c_str(), data)) {
    error = (errno == EFBIG ? "the file is too large: " : "Cannot open ") + path;
    return false;
  }
  return LoadMemory(data.data(), data.size(), error);
}

// Replaces any earlier document. No node may be open at that time, since open nodes point into the
// tree that is freed here. On failure m_pDoc is null and error holds the reason.
bool CXMLArchive::LoadMemory(const char* data, size_t size, std::string& error) {
  if (m_pDoc) {
    xmlFreeDoc(m_pDoc);
    m_pDoc = nullptr;
  }
  if (size == 0) {
    error = "the file is empty";
    return false;
  }
  // The parser takes the length as an int, so a larger size would not survive the cast below.
  if (size > static_cast<size_t>(INT32_MAX)) {
    error = "the file is too large";
    return false;
  }
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (!ctxt) {
    error = "out of memory";
    return false;
  }
  // No network, no DTD loading, no entity substitution, no noise on stderr.
  int options = XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  m_pDoc = xmlCtxtReadMemory(ctxt, data, static_cast<int>(size), nullptr, nullptr, options);
  if (!m_pDoc) {
    error = ParseErrorText(ctxt);
    xmlFreeParserCtxt(ctxt);
    return false;
  }
  xmlFreeParserCtxt(ctxt);
  // A document type declaration can define entities; the tree is dropped and the file refused as a
  // whole.
  if (m_pDoc->intSubset || m_pDoc->extSubset) {
    error = "the file carries a document type declaration, which configuration files never have";
    xmlFreeDoc(m_pDoc);
    m_pDoc = nullptr;
    return false;
  }
  return true;
}

// Returns the tree as indented UTF-8 without an XML declaration, or an empty string if there is no
// document or no save context.
std::string CXMLArchive::SaveToString() {
  std::string out;
  if (!m_pDoc) return out;
  xmlBufferPtr buf = xmlBufferCreate();
  xmlSaveCtxtPtr save = xmlSaveToBuffer(buf, "UTF-8", XML_SAVE_NO_DECL | XML_SAVE_FORMAT);
  if (save) {
    xmlSaveDoc(save, m_pDoc);
    // Closing flushes the output into buf, so it has to come before the content is read.
    xmlSaveClose(save);
    out.assign(reinterpret_cast<const char*>(xmlBufferContent(buf)), xmlBufferLength(buf));
  }
  xmlBufferFree(buf);
  return out;
}

bool CXMLArchive::SaveFile(const std::string& path, std::string& error) {
  std::string text = SaveToString();
  if (text.empty()) {
    error = "nothing to write";
    return false;
  }
  if (!quilex::WriteNamedFile(path.c_str(), text)) {
    // Kept at once, as later library calls may overwrite errno.
    const int err = errno;
    const char* cause = std::strerror(err);
    switch (CFileException::OsErrorToException(err)) {
      case CFileException::accessDenied: cause = "access denied"; break;
      case CFileException::diskFull: cause = "the disk is full"; break;
      default: break;
    }
    error = "Cannot write " + path + ": " + cause;
    return false;
  }
  return true;
}

CXMLArchiveNode* CXMLArchive::CurrentNode() { return m_nodes.empty() ? nullptr : m_nodes.back().get(); }

// Never returns null: an element that is not found gives a node with a null m_pElement, on which
// Value calls do nothing. The archive owns the node, and the pointer holds until the matching
// CloseNode.
CXMLArchiveNode* CXMLArchive::GetNode(const char* name) {
  CXMLArchiveNode* current = CurrentNode();
  auto node = std::make_unique<CXMLArchiveNode>();
  node->m_pArchive = this;
  node->m_pParent = current ? current->m_pElement : nullptr;
  if (IsStoring()) {
    // Below a parent without an element nothing is created, so a whole branch drops out together.
    if (m_pDoc && (!current || current->m_pElement))
      node->m_pElement = xmlNewDocNode(m_pDoc, nullptr, reinterpret_cast<const xmlChar*>(name), nullptr);
  } else if (current && current->m_bHasChildList) {
    // Once ChildCount has listed the children, m_iItemIndex alone selects the element and the name
    // is not compared. An index out of range gives an empty node.
    if (current->m_iItemIndex >= 0 && current->m_iItemIndex < static_cast<int>(current->m_childList.size()))
      node->m_pElement = current->m_childList[current->m_iItemIndex];
  } else if (m_pDoc) {
    // libxml2 lays out xmlDoc with the same leading fields as xmlNode, so the search can start at
    // the document itself and find the root as a child.
    xmlNode* scope = current ? current->m_pElement : reinterpret_cast<xmlNode*>(m_pDoc);
    if (scope) {
      // A working copy, because FindDescendant counts it down. With m_iItemIndex at 2, the third
      // element of that name is taken.
      int index = current ? current->m_iItemIndex : 0;
      node->m_pElement = FindDescendant(scope, name, index);
    }
    if (!current && node->m_pElement) m_bFoundRoot = true;
  }
  m_nodes.push_back(std::move(node));
  return m_nodes.back().get();
}

// Joins a stored element to its parent, so siblings appear in the order in which they are closed.
// At top level the first element becomes the root and a further one is freed, as XML allows only
// one root.
void CXMLArchive::CloseNode() {
  if (m_nodes.empty()) return;
  CXMLArchiveNode* node = m_nodes.back().get();
  if (IsStoring() && node->m_pElement) {
    if (node->m_pParent) xmlAddChild(node->m_pParent, node->m_pElement);
    else if (m_pDoc && !xmlDocGetRootElement(m_pDoc)) xmlDocSetRootElement(m_pDoc, node->m_pElement);
    else xmlFreeNode(node->m_pElement);
  }
  m_nodes.pop_back();
}

// Lists the element children, leaving out text and comments, and switches the node to selection by
// position for later GetNode calls. It must run before ChildName, which reads the same list.
int CXMLArchive::ChildCount(CXMLArchiveNode* node) {
  node->m_childList.clear();
  node->m_bHasChildList = true;
  if (!node->m_pElement) return 0;
  for (xmlNode* child = node->m_pElement->children; child; child = child->next)
    if (child->type == XML_ELEMENT_NODE) node->m_childList.push_back(child);
  return static_cast<int>(node->m_childList.size());
}

std::string CXMLArchive::ChildName(CXMLArchiveNode* node, int index) {
  if (index < 0 || index >= static_cast<int>(node->m_childList.size())) return std::string();
  return reinterpret_cast<const char*>(node->m_childList[index]->name);
}

// False means that the element is absent; an element that is present but empty gives true and an
// empty text.
bool CXMLArchive::LoadedText(const char* name, std::string& text) {
  CXMLArchiveNode* current = CurrentNode();
  if (!current || !current->m_pElement) return false;
  // After ChildCount, m_iItemIndex counts children of any name and would pick the wrong occurrence
  // here, so the first match is used.
  int index = current->m_bHasChildList ? 0 : current->m_iItemIndex;
  xmlNode* element = FindDescendant(current->m_pElement, name, index);
  if (!element) return false;
  xmlChar* content = xmlNodeGetContent(element);
  text = content ? reinterpret_cast<const char*>(content) : "";
  // xmlNodeGetContent returns an allocated copy that the caller must free; text has its own copy
  // by now.
  xmlFree(content);
  return true;
}

void CXMLArchive::StoreText(const char* name, const std::string& text) {
  CXMLArchiveNode* current = CurrentNode();
  if (!current || !current->m_pElement || !m_pDoc) return;
  xmlNode* element = xmlNewDocNode(m_pDoc, nullptr, reinterpret_cast<const xmlChar*>(name), nullptr);
  // The text is added raw; characters such as & and < are escaped when the document is written.
  std::string safe = XmlSafeText(text);
  if (!safe.empty())
    xmlNodeAddContentLen(element, reinterpret_cast<const xmlChar*>(safe.data()), static_cast<int>(safe.size()));
  xmlAddChild(current->m_pElement, element);
}

namespace {

// Leading blanks, sign and digits; no digits gives 0.  False when the number
// does not fit 32 bits.
bool ParseInteger(const std::string& text, int64_t lo, int64_t hi, int64_t& out) {
  const char* p = text.c_str();
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t v = 0;
  // Stops at the first other character and ignores the rest, so "12abc" gives 12.
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + (*p++ - '0');
    // Checked at every digit so that v cannot overflow however long the text is. The limit
    // 8589934592 lies beyond both 32-bit ranges: "99999999999" fails at its tenth digit.
    if (v > (int64_t(1) << 33)) return false;
  }
  if (negative) v = -v;
  if (v < lo || v > hi) return false;
  out = v;
  return true;
}

}  // namespace

// The value as the message shows it: a value of megabytes would make a box
// as wide as itself that takes minutes to lay out, so its start is shown.
void CXMLArchive::BadValue(const char* name, const std::string& text) {
  m_badValues.push_back(std::string(name) + " = \"" + quilex::ShownStart(text) + "\"");
}

void CXMLArchive::Value(const char* name, int32_t& value) {
  if (IsStoring()) {
    StoreText(name, std::to_string(value));
    return;
  }
  std::string text;
  if (!LoadedText(name, text)) return;
  int64_t v = 0;
  if (!ParseInteger(text, INT32_MIN, INT32_MAX, v)) {
    BadValue(name, text);
    return;
  }
  value = static_cast<int32_t>(v);
}

void CXMLArchive::Value(const char* name, uint32_t& value) {
  if (IsStoring()) {
    // 4294967295 is written as -1, and the cast on loading turns -1 back into 4294967295.
    StoreText(name, std::to_string(static_cast<int32_t>(value)));
    return;
  }
  std::string text;
  if (!LoadedText(name, text)) return;
  int64_t v = 0;
  // Written as the same 32 bits in signed form; read back either form.
  if (!ParseInteger(text, INT32_MIN, UINT32_MAX, v)) {
    BadValue(name, text);
    return;
  }
  value = static_cast<uint32_t>(v);
}

void CXMLArchive::Value(const char* name, bool& value) {
  if (IsStoring()) {
    StoreText(name, value ? "true" : "false");
    return;
  }
  std::string text;
  // Only the exact text "true" counts as true; "True" or "1" gives false. A missing element keeps
  // the old value.
  if (LoadedText(name, text)) value = text == "true";
}

void CXMLArchive::Value(const char* name, double& value) {
  if (IsStoring()) {
    // room for every double written whole: the largest has 309 digits
    char buf[DBL_MAX_10_EXP + 16];
    // Two decimals are kept, so 3.14159 is stored as 3.14 and comes back as that.
    quilex::CSnprintf(buf, sizeof buf, "%.2f", value);
    StoreText(name, buf);
    return;
  }
  std::string text;
  if (!LoadedText(name, text)) return;
  double v = quilex::CStrtod(text.c_str(), nullptr);  // no digits gives 0.0
  // Rejects infinity and NaN, whether spelled out or resulting from a number too large for a
  // double.
  if (!std::isfinite(v)) {
    BadValue(name, text);
    return;
  }
  value = v;
}

void CXMLArchive::Value(const char* name, std::string& value) {
  const std::string marker = kTrailingSpaceMarker;
  auto endsWithMarker = [&marker](const std::string& text) {
    return text.size() >= marker.size() && text.compare(text.size() - marker.size(), marker.size(), marker) == 0;
  };
  if (IsStoring()) {
    // A trailing blank would be lost to whitespace handling, and a value
    // that itself ends with the marker would lose it on reading: both get
    // one marker more, which reading takes off again.
    if ((!value.empty() && value.back() == ' ') || endsWithMarker(value)) StoreText(name, value + marker);
    else StoreText(name, value);
    return;
  }
  std::string text;
  if (!LoadedText(name, text)) return;
  // Takes off exactly one marker, the one added on storing, so a value that ended with the marker
  // itself comes back whole.
  if (endsWithMarker(text)) text.erase(text.size() - marker.size());
  value = text;
}

}  // namespace quilex::sorvane
