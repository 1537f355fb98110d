// Typed pointer collections: a pointer collection (CPtrList/CObList,
// CPtrArray/CObArray, a pointer map) whose accessors give and take TYPE; the
// storage, positions and rules are the base collection's.
#pragma once

#include <platform/collections.h>

#include <type_traits>
#include <utility>

// Adds no data and no rules, only conversions. The accessors that return TYPE& reinterpret the
// base's stored element in place, so TYPE must be a pointer with the same size and representation
// as that element.
template <class BASE_CLASS, class TYPE>
class CTypedPtrList : public BASE_CLASS {
  using Elem = typename std::remove_reference<decltype(std::declval<BASE_CLASS&>().GetHead())>::type;
  // Yields a writable reference to the stored pointer itself, so an assignment through GetHead()
  // or GetAt() changes the list.
  static TYPE& Cast(Elem& e) { return reinterpret_cast<TYPE&>(e); }
  // Also binds to a temporary when the base returns by value. The const accessors return TYPE by
  // value, so the copy is made before such a temporary ends.
  static const TYPE& Cast(const Elem& e) { return reinterpret_cast<const TYPE&>(e); }

 public:
  explicit CTypedPtrList(INT_PTR nBlockSize = 10) : BASE_CLASS(nBlockSize) {}
  TYPE& GetHead() { return Cast(BASE_CLASS::GetHead()); }
  TYPE GetHead() const { return Cast(BASE_CLASS::GetHead()); }
  TYPE& GetTail() { return Cast(BASE_CLASS::GetTail()); }
  TYPE GetTail() const { return Cast(BASE_CLASS::GetTail()); }
  TYPE RemoveHead() { return (TYPE)BASE_CLASS::RemoveHead(); }
  TYPE RemoveTail() { return (TYPE)BASE_CLASS::RemoveTail(); }
  // The position goes by reference because the base moves it on while handing back the element it
  // stood at.
  TYPE& GetNext(POSITION& rPosition) { return Cast(BASE_CLASS::GetNext(rPosition)); }
  TYPE GetNext(POSITION& rPosition) const { return Cast(BASE_CLASS::GetNext(rPosition)); }
  TYPE& GetPrev(POSITION& rPosition) { return Cast(BASE_CLASS::GetPrev(rPosition)); }
  TYPE GetPrev(POSITION& rPosition) const { return Cast(BASE_CLASS::GetPrev(rPosition)); }
  TYPE& GetAt(POSITION position) { return Cast(BASE_CLASS::GetAt(position)); }
  TYPE GetAt(POSITION position) const { return Cast(BASE_CLASS::GetAt(position)); }
  void SetAt(POSITION pos, TYPE newElement) { BASE_CLASS::SetAt(pos, newElement); }
  POSITION AddHead(TYPE newElement) { return BASE_CLASS::AddHead(newElement); }
  POSITION AddTail(TYPE newElement) { return BASE_CLASS::AddTail(newElement); }
  // The AddHead and AddTail declared in this class hide the base overloads, so the whole-list
  // forms are repeated. They take only this same instantiation, which keeps a list of another
  // pointer type out.
  void AddHead(CTypedPtrList* pNewList) { BASE_CLASS::AddHead(pNewList); }
  void AddTail(CTypedPtrList* pNewList) { BASE_CLASS::AddTail(pNewList); }
  POSITION InsertBefore(POSITION position, TYPE newElement) { return BASE_CLASS::InsertBefore(position, newElement); }
  POSITION InsertAfter(POSITION position, TYPE newElement) { return BASE_CLASS::InsertAfter(position, newElement); }
};

// Typed view of a pointer array. Reads through a const array convert a copy, while the others give
// the slot itself.
template <class BASE_CLASS, class TYPE>
class CTypedPtrArray : public BASE_CLASS {
  using Elem = typename std::remove_reference<decltype(std::declval<BASE_CLASS&>().GetAt(0))>::type;
  static TYPE& Cast(Elem& e) { return reinterpret_cast<TYPE&>(e); }

 public:
  TYPE GetAt(INT_PTR nIndex) const { return (TYPE)BASE_CLASS::GetAt(nIndex); }
  TYPE& ElementAt(INT_PTR nIndex) { return Cast(BASE_CLASS::ElementAt(nIndex)); }
  // Goes through ElementAt so that a[i] = p writes into the array; the const form below can only
  // read.
  TYPE& operator[](INT_PTR nIndex) { return Cast(BASE_CLASS::ElementAt(nIndex)); }
  TYPE operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
  void SetAt(INT_PTR nIndex, TYPE ptr) { BASE_CLASS::SetAt(nIndex, ptr); }
  void SetAtGrow(INT_PTR nIndex, TYPE newElement) { BASE_CLASS::SetAtGrow(nIndex, newElement); }
  INT_PTR Add(TYPE newElement) { return BASE_CLASS::Add(newElement); }
  void InsertAt(INT_PTR nIndex, TYPE newElement, INT_PTR nCount = 1) {
    BASE_CLASS::InsertAt(nIndex, newElement, nCount);
  }
  // Views the base's buffer as an array of TYPE, which works because a TYPE and a stored element
  // have the same size.
  TYPE* GetData() { return reinterpret_cast<TYPE*>(BASE_CLASS::GetData()); }
  const TYPE* GetData() const { return reinterpret_cast<const TYPE*>(BASE_CLASS::GetData()); }
};

namespace quilex {
// The key and value types of a CMap (or a class derived from one).
template <class K, class AK, class V, class AV>
std::pair<K, V> MapTypesOf(const CMap<K, AK, V, AV>*);
}  // namespace quilex

// BASE_CLASS must be a CMap or derive from one: MapTypesOf deduces the stored key and value types
// from it, and is used only inside decltype, so it needs no body.
template <class BASE_CLASS, class KEY, class VALUE>
class CTypedPtrMap : public BASE_CLASS {
  using Types = decltype(quilex::MapTypesOf(static_cast<const BASE_CLASS*>(nullptr)));
  using BaseKey = typename Types::first_type;
  using BaseValue = typename Types::second_type;

 public:
  explicit CTypedPtrMap(INT_PTR nBlockSize = 10) : BASE_CLASS(nBlockSize) {}
  // The base fills a variable of its own value type, which is then converted. When the key is
  // missing, rValue keeps what it held.
  BOOL Lookup(KEY key, VALUE& rValue) const {
    BaseValue v{};
    if (!BASE_CLASS::Lookup(key, v)) return FALSE;
    rValue = (VALUE)v;
    return TRUE;
  }
  // Gives the stored value in place, so VALUE must have the size of the base's value type.
  VALUE& operator[](KEY key) { return reinterpret_cast<VALUE&>(BASE_CLASS::operator[](key)); }
  void SetAt(KEY key, VALUE newValue) { BASE_CLASS::SetAt(key, newValue); }
  // Both results pass through locals of the base's types, since KEY& and VALUE& cannot bind to the
  // base's reference parameters when the types differ.
  void GetNextAssoc(POSITION& rPosition, KEY& rKey, VALUE& rValue) const {
    BaseKey k{};
    BaseValue v{};
    BASE_CLASS::GetNextAssoc(rPosition, k, v);
    rKey = (KEY)k;
    rValue = (VALUE)v;
  }
};
