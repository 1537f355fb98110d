// User attributes: an open set of values a cell style carries by 16-bit id.
#pragma once

#include <platform/core.h>

// Gives attribute values one interface for text, numbers, copying and comparing. Behind it stand a
// tagged union of numbers, text or binary data, a plain LONG, and a variant held by pointer. The
// map is a CObArray of base-class pointers, so its users reach each kind through the virtual
// methods. Text is returned by reference rather than by value, which limits how long a caller may
// rely on it.
class CGXAbstractUserAttribute : public CObject {
  DECLARE_SERIAL(CGXAbstractUserAttribute)
 public:
  CGXAbstractUserAttribute() = default;
  void Serialize(CArchive& ar) override;
  virtual CGXAbstractUserAttribute& SetValue(LPCTSTR pszValue);
  // Forwards to the virtual pointer form, so a class that overrides only that one handles both
  // kinds of argument.
  virtual CGXAbstractUserAttribute& SetValue(const CString& strValue) { return SetValue((LPCTSTR)strValue); }
  virtual const CString& GetValue() const;
  // the value as text (GetValue)
  const CString& GetValueText() const { return GetValue(); }
  virtual DWORD GetDWordValue() const;
  virtual LONG GetLongValue() const;
  virtual double GetDoubleValue() const;
  // Null means the class cannot be copied; a derived class must override this to take part in
  // copying, and callers must allow for null.
  virtual CGXAbstractUserAttribute* Clone() const { return nullptr; }
  virtual BOOL IsEqual(const CGXAbstractUserAttribute& other) const;
  virtual BOOL IsEmpty() const { return GetValue().IsEmpty(); }

  WORD m_nId = 0;

 protected:
  // One string serves many objects, so a later GetValue, even on another attribute, may change the
  // text behind an earlier reference. Copy the text before asking for the next.
  static CString& SharedValue();  // the text every GetValue of the family hands out
};

class CGXUserAttribute : public CGXAbstractUserAttribute {
  DECLARE_SERIAL(CGXUserAttribute)
 public:
  enum { vtEmpty = 0, vtDWord = 1, vtLong = 2, vtShortText = 3, vtText = 4, vtDouble = 5, vtBinary = 6 };
  CGXUserAttribute() = default;
  explicit CGXUserAttribute(LPCTSTR pszValue) { SetValue(pszValue); }
  explicit CGXUserAttribute(const CString& s) { SetValue((LPCTSTR)s); }
  // The union may hold a heap pointer, and a memberwise copy would leave two objects with the same
  // one. Clone is the way to duplicate.
  CGXUserAttribute(const CGXUserAttribute&) = delete;
  CGXUserAttribute& operator=(const CGXUserAttribute&) = delete;
  ~CGXUserAttribute() override;
  void Serialize(CArchive& ar) override;
  using CGXAbstractUserAttribute::SetValue;
  // Overriding one SetValue would hide the CString overload, hence the using declaration above.
  CGXAbstractUserAttribute& SetValue(LPCTSTR pszValue) override;
  CGXUserAttribute& SetDWordValue(DWORD v);
  CGXUserAttribute& SetLongValue(LONG v);
  CGXUserAttribute& SetDoubleValue(double v);
  CGXUserAttribute& SetBinaryValue(const void* p8);
  const CString& GetValue() const override;
  DWORD GetDWordValue() const override;
  LONG GetLongValue() const override;
  double GetDoubleValue() const override;
  CGXAbstractUserAttribute* Clone() const override;
  BOOL IsEqual(const CGXAbstractUserAttribute& other) const override;
  int GetKind() const { return m_nKind; }

 private:
  void FreeText();
  std::string Text() const;
  // Tells which union member is live; the tag and the value must change together, or the bytes are
  // read as the wrong type.
  int m_nKind = vtEmpty;
  union {
    DWORD dw;
    LONG l;
    // Eight bytes in place: a text of seven bytes fits with its terminator, one of eight does not.
    char text[8];
    char* heap;
    double d;
    DWORD words[2];
  } m_value{};
};

class CGXEllipseUserAttribute : public CGXAbstractUserAttribute {
  DECLARE_SERIAL(CGXEllipseUserAttribute)
 public:
  CGXEllipseUserAttribute() = default;
  void Serialize(CArchive& ar) override;
  using CGXAbstractUserAttribute::SetValue;
  // Text is ignored, and so is a CString, which is forwarded here; SetEllipse sets the number.
  CGXAbstractUserAttribute& SetValue(LPCTSTR) override { return *this; }
  const CString& GetValue() const override;
  // A negative value wraps: -1 reads as 4294967295 here but stays -1 through GetLongValue.
  DWORD GetDWordValue() const override { return DWORD(m_nValue); }
  LONG GetLongValue() const override { return m_nValue; }
  double GetDoubleValue() const override { return m_nValue; }
  CGXAbstractUserAttribute* Clone() const override;
  BOOL IsEqual(const CGXAbstractUserAttribute& other) const override;
  // TRUE whatever the number is, so this does not tell whether SetEllipse was called.
  BOOL IsEmpty() const override { return TRUE; }
  virtual void SetEllipse(LONG v) { m_nValue = v; }
  virtual LONG GetEllipse() const { return m_nValue; }

 private:
  LONG m_nValue = 0;
};

class CGXOleVarUserAttribute : public CGXAbstractUserAttribute {
  DECLARE_SERIAL(CGXOleVarUserAttribute)
 public:
  CGXOleVarUserAttribute() = default;
  ~CGXOleVarUserAttribute() override;
  using CGXAbstractUserAttribute::SetValue;
  CGXAbstractUserAttribute& SetValue(LPCTSTR) override { return *this; }
  CGXOleVarUserAttribute& SetValue(const VARIANT& v);
  // Null until a variant has been set.
  const VARIANT* GetVariant() const { return m_pHolder; }
  CGXAbstractUserAttribute* Clone() const override;
  // Compares ids alone, so two attributes with the same id and different variants are equal here;
  // IsSameVariant also looks at the holder.
  BOOL IsEqual(const CGXAbstractUserAttribute& other) const override { return m_nId == other.m_nId; }
  BOOL IsEmpty() const override;
  // Compares holder addresses, not contents: equal values in two holders differ, while two
  // attributes without a variant match if their ids do.
  virtual BOOL IsSameVariant(const CGXOleVarUserAttribute& other) const {
    return m_nId == other.m_nId && m_pHolder == other.m_pHolder;
  }

 private:
  COleVariant* m_pHolder = nullptr;
};

class CGXUserAttributeMap : public CObArray {
  DECLARE_SERIAL(CGXUserAttributeMap)
 public:
  CGXUserAttributeMap() = default;
  ~CGXUserAttributeMap() override;
  void Serialize(CArchive& ar) override;

  int FindAttribute(WORD nId) const;
  CGXAbstractUserAttribute* GetAttribute(WORD nId) const;
  // Takes an index, not an id as GetAttribute does. The cast is unchecked, so the array must hold
  // nothing but attributes.
  CGXAbstractUserAttribute* GetAt(INT_PTR i) const {
    return static_cast<CGXAbstractUserAttribute*>(CObArray::GetAt(i));
  }
  void SetAttribute(WORD nId, CGXAbstractUserAttribute* pAttribute);
  void SetAttributeCopy(WORD nId, const CGXAbstractUserAttribute& attribute);
  int RemoveAttribute(WORD nId);
  void DeleteAll();
  BOOL IsEmpty() const { return GetSize() == 0; }
  void Sort();
  void ChangeMap(const CGXUserAttributeMap& other, int mode);
  // "UA%lu" keys with the attributes' value texts, through the profile writer.
  void WriteProfile(LPCTSTR pszSection) const;
  // Static, so one writer function serves all maps, and replacing it affects every one of them.
  static BOOL (*s_pfnWriteProfileString)(LPCTSTR section, LPCTSTR key, LPCTSTR value);
};
