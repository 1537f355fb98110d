// Reads an archive of nodes whose content is a list of tagged values of
// every kind the archive knows (strings, numbers, collections, variants,
// dates, owned children, references, class records).  Any input must end in
// a whole graph or a CArchiveException, never a crash or a leak.
#include <platform/core.h>

#include <cstdio>
#include <memory>
#include <vector>

// Reads a node as a run of tag bytes, each followed by its value, until an end tag. Children nest
// inside their parent's run, so Serialize recurses through ReadOwnedObject, and the destructor
// frees them the same way; references are plain pointers that are not deleted. Store writes the
// layout that Serialize reads, so the two must change together.
class CFuzzNode : public CObject {
  DECLARE_SERIAL(CFuzzNode)
 public:
  enum Op : BYTE {
    // These values are the tag bytes in the seed files, so a new kind goes just before opLast;
    // higher up it would change what existing seeds mean.
    opEnd,
    opString,
    opDword,
    opDouble,
    opDwordArray,
    opStringArray,
    opStringList,
    opStringMap,
    opByteArray,
    opVariant,
    opDate,
    opChild,
    opReference,
    opCount,
    opClass,
    opWordArray,
    opLast
  };
  ~CFuzzNode() override {
    for (CFuzzNode* c : m_children) delete c;
  }
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      Store(ar);
      return;
    }
    for (;;) {
      BYTE op;
      ar >> op;
      // A tag of 16 (opLast) or more ends the node quietly, just as opEnd does.
      if (op == opEnd || op >= opLast) break;
      m_ops.push_back(op);
      switch (op) {
        case opString: {
          CString s;
          ar >> s;
          m_strings.push_back(s);
          break;
        }
        case opDword: {
          DWORD d;
          ar >> d;
          break;
        }
        case opDouble: {
          double d;
          ar >> d;
          break;
        }
        case opDwordArray: m_dwords.Serialize(ar); break;
        case opStringArray: m_stringArray.Serialize(ar); break;
        case opStringList: m_stringList.Serialize(ar); break;
        case opStringMap: m_map.Serialize(ar); break;
        case opByteArray: m_bytes.Serialize(ar); break;
        case opVariant: {
          COleVariant v;
          ar >> v;
          break;
        }
        case opDate: {
          COleDateTime d;
          ar >> d;
          (void)d.Format();
          break;
        }
        case opChild: {
          // The child belongs to this node from here on, so it must reach m_children to be freed.
          CFuzzNode* c = static_cast<CFuzzNode*>(ar.ReadOwnedObject(RUNTIME_CLASS(CFuzzNode)));
          if (c) m_children.push_back(c);
          break;
        }
        case opReference: m_pRef = ar.ReadObjectReference(RUNTIME_CLASS(CFuzzNode)); break;
        case opCount: (void)ar.ReadCount(); break;
        case opClass: ar.SerializeClass(RUNTIME_CLASS(CFuzzNode)); break;
        case opWordArray: m_words.Serialize(ar); break;
      }
    }
  }

  // The storing side, used to make seed files: every kind once.
  void Store(CArchive& ar) {
    // The casts fix the width of what is written: one byte for a tag, as the loader reads it, and
    // a DWORD for the 7.
    ar << (BYTE)opString << CString("text") << (BYTE)opDword << (DWORD)7 << (BYTE)opDouble << 2.5;
    ar << (BYTE)opDwordArray;
    m_dwords.Serialize(ar);
    ar << (BYTE)opStringArray;
    m_stringArray.Serialize(ar);
    ar << (BYTE)opStringList;
    m_stringList.Serialize(ar);
    ar << (BYTE)opStringMap;
    m_map.Serialize(ar);
    ar << (BYTE)opByteArray;
    m_bytes.Serialize(ar);
    ar << (BYTE)opVariant << COleVariant("1.5") << (BYTE)opDate << COleDateTime(2001, 12, 5, 13, 4, 9);
    // Children go out before the reference, so a reference to a child finds it already in the
    // archive and is written as an index, not as a second object.
    for (CFuzzNode* c : m_children) ar << (BYTE)opChild << c;
    if (m_pRef) ar << (BYTE)opReference << m_pRef;
    ar << (BYTE)opCount;
    ar.WriteCount(1);
    ar << (BYTE)opClass;
    ar.SerializeClass(RUNTIME_CLASS(CFuzzNode));
    ar << (BYTE)opWordArray;
    m_words.Serialize(ar);
    // A child lies in the middle of its parent's data; without this tag the loader would read on
    // into the parent's next tags.
    ar << (BYTE)opEnd;
  }

  std::vector<BYTE> m_ops;
  std::vector<CString> m_strings;
  CDWordArray m_dwords;
  CStringArray m_stringArray;
  CStringList m_stringList;
  CMapStringToString m_map;
  CByteArray m_bytes;
  CWordArray m_words;
  std::vector<CFuzzNode*> m_children;
  CObject* m_pRef = nullptr;  // not owned
};
IMPLEMENT_SERIAL(CFuzzNode, CObject, 1)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CMemFile file(const_cast<BYTE*>(data), (UINT)size);
  CArchive ar(&file, CArchive::load);
  try {
    std::unique_ptr<CObject> root(ar.ReadOwnedObject(RUNTIME_CLASS(CFuzzNode)));
  } catch (CException* e) {
    // MFC exceptions are thrown by pointer, and one not deleted would leak with each refused
    // input.
    e->Delete();
  }
  return 0;
}

#ifdef QUILEX_FUZZ_SEED_MAIN
// Writes the seed files: c++ -DQUILEX_FUZZ_SEED_MAIN ... archive_fuzz.cpp; ./a.out <folder>
int main(int argc, char** argv) {
  if (argc < 2) return 2;
  auto write = [&](const char* name, CFuzzNode& root) {
    CMemFile f;
    {
      // The inner block ends the archive, whose destructor flushes its buffer into f, before f is
      // read below.
      CArchive ar(&f, CArchive::store);
      ar << &root;
    }
    CString path;
    path.Format("%s/%s", argv[1], name);
    FILE* out = fopen(path, "wb");
    if (!out) return;
    fwrite(f.GetBufferPtr(), 1, (size_t)f.GetLength(), out);
    fclose(out);
  };
  CFuzzNode empty;
  write("empty-node", empty);
  CFuzzNode full;
  full.m_dwords.Add(1);
  full.m_dwords.Add(0xFFFFFFFF);
  full.m_stringArray.Add("a");
  // 300 characters do not fit the one-byte length of short strings, so the longer length form is
  // written too.
  full.m_stringArray.Add(CString('x', 300));
  full.m_stringList.AddTail("l");
  full.m_map["k"] = "v";
  full.m_bytes.Add(9);
  full.m_words.Add(65535);
  auto* child = new CFuzzNode;
  // Parent and child point at each other, which gives the seed a cycle. The parent is on the
  // stack, so it may be referenced but never owned by a node.
  child->m_pRef = &full;
  full.m_children.push_back(child);
  full.m_children.push_back(new CFuzzNode);
  full.m_pRef = child;
  write("graph", full);
  return 0;
}
#endif
