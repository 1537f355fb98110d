// The XML archive of the configuration file (*.sva).
//
// Each serialisable class opens a node named by its class, reads or writes one
// element per member through the typed codecs below, and closes the node; a
// list member opens a member node whose children are its items' class nodes.
// The DOM is libxml2's, parsed with network access, DTD loading and entity
// substitution off; a document with a document type declaration is refused.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

namespace quilex::sorvane {

class CXMLArchive;

class CXMLArchiveNode {
 public:
  _xmlNode* m_pElement = nullptr;  // none when a load found no such element
  _xmlNode* m_pParent = nullptr;   // parent element, or none for the root
  CXMLArchive* m_pArchive = nullptr;
  std::vector<_xmlNode*> m_childList;
  bool m_bHasChildList = false;
  int m_iItemIndex = 0;
};

class CXMLArchive {
 public:
  enum Mode { load, store };
  explicit CXMLArchive(Mode mode);
  ~CXMLArchive();
  CXMLArchive(const CXMLArchive&) = delete;
  CXMLArchive& operator=(const CXMLArchive&) = delete;

  bool IsLoading() const { return m_bLoading; }
  bool IsStoring() const { return !m_bLoading; }

  // Loading: parse the whole text first.  False with a message when the text
  // is not well-formed XML or carries a document type declaration.
  bool LoadFile(const std::string& path, std::string& error);
  bool LoadMemory(const char* data, size_t size, std::string& error);

  // Storing: the written text (no declaration), or the file (written to a
  // temporary file and renamed over the target, so a failed save leaves the
  // old file as it was).
  std::string SaveToString();
  bool SaveFile(const std::string& path, std::string& error);

  CXMLArchiveNode* GetNode(const char* name);
  CXMLArchiveNode* CurrentNode();
  void CloseNode();

  // Value codecs: each does nothing when the current node has no element;
  // when loading, a missing element leaves the member as it is.
  void Value(const char* name, int32_t& value);
  void Value(const char* name, uint32_t& value);
  void Value(const char* name, bool& value);
  void Value(const char* name, double& value);
  void Value(const char* name, std::string& value);

  int ChildCount(CXMLArchiveNode* node);
  std::string ChildName(CXMLArchiveNode* node, int index);

  // Values that could not be taken as they stand (out of range, not finite).
  const std::vector<std::string>& BadValues() const { return m_badValues; }
  bool FoundRoot() const { return m_bFoundRoot; }

  static constexpr const char* kTrailingSpaceMarker = "_TRSP#@";

 private:
  bool LoadedText(const char* name, std::string& text);
  // Keeps a value that cannot be taken for the message that refuses the file.
  void BadValue(const char* name, const std::string& text);
  void StoreText(const char* name, const std::string& text);

  bool m_bLoading;
  _xmlDoc* m_pDoc = nullptr;
  std::deque<std::unique_ptr<CXMLArchiveNode>> m_nodes;
  std::vector<std::string> m_badValues;
  bool m_bFoundRoot = false;
};

}  // namespace quilex::sorvane
