// Laid-out runs and their caches: the one-line layout of a run in the DC's
// font (MakeLayout) and the width of a run (RunWidth), from what this thread
// laid out or measured before where it can.
//
// For every caller: a kept run is never changed, so what it measures and
// draws is what a new layout of it would; a run is known by its font (what
// the font is, not which object), underlined range, character spacing,
// reading direction and bytes.  Every call of the layer that reaches Pango,
// fontconfig or the fonts' tables holds TextWork from its start to its end:
// a fork waits until no thread is inside it, and the child's thread starts
// on a font map, contexts and caches of its own.  Relies on text_fonts.cpp
// for realised fonts and the thread's contexts, on text_shape.* for runs
// shaped without a layout and on text_glyphs.* for their glyphs.
#include <pango/pangocairo.h>
#include <pthread.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text_internal.h"
#include "text_shape.h"

namespace quilex::gdi {

namespace {

// the bytes of text this thread has measured or laid out (TextBytesLaidOut)
thread_local unsigned long long gTextBytes = 0;
// the most bytes one layout held since it was last asked (TakeLongestTextLaidOut)
thread_local size_t gLongestLayout = 0;

}  // namespace

// The width of glyphs (Pango units), summed in 64 bits.
int64_t GlyphsUnits(const PangoGlyphString* g) {
  int64_t w = 0;
  for (int i = 0; i < g->num_glyphs; ++i) w += g->glyphs[i].geometry.width;
  return w;
}

// The width of the line of a one-line layout (Pango units).
int64_t LineUnits(PangoLayout* l) {
  PangoLayoutLine* line = pango_layout_get_line_readonly(l, 0);
  int64_t w = 0;
  for (GSList* r = line ? line->runs : nullptr; r; r = r->next)
    w += GlyphsUnits(static_cast<PangoLayoutRun*>(r->data)->glyphs);
  return w;
}

// Whether Pango's own sums over a one-line layout (its extents, ranges and
// positions, in int) hold its width.
bool PangoSumsHold(PangoLayout* l) { return LineUnits(l) < INT_MAX / 2; }

// Where the line of a one-line layout starts (Pango units from its left
// edge): where Pango's extents put it, when they hold it (a layout without
// a width of its own puts its line at 0).
int64_t LineLeft(PangoLayout* l) {
  if (!PangoSumsHold(l)) return 0;
  PangoLayoutIter* iter = pango_layout_get_iter(l);
  PangoRectangle lineRect;
  pango_layout_iter_get_line_extents(iter, nullptr, &lineRect);
  pango_layout_iter_free(iter);
  return lineRect.x;
}

// Where the line of a one-line layout has its baseline (Pango units from
// its top), as Pango draws it.
int LineBaseline(PangoLayout* l) {
  PangoLayoutIter* iter = pango_layout_get_iter(l);
  const int baseline = pango_layout_iter_get_baseline(iter);
  pango_layout_iter_free(iter);
  return baseline;
}

namespace {

// Short runs are remembered per thread, most recently used first: the
// layouts of the last kCachedLayouts runs drawn (the same text in the same
// font with the same underlines and spacing draws from the laid-out glyphs
// again: a grid repaints the same cells) and the widths of the last
// kCachedExtents runs measured (callers measure many prefixes of a text to
// break or shorten it).  A kept layout is never changed, so what it draws
// is what a new one would.  Other runs share one reusable layout (creating
// one per run costs more than laying the text out); a nested use of it gets
// a fresh one.
// 8192: a grid column of choice cells drawn over a list of several thousand
// lines keeps its texts (a few kilobytes each at most).
constexpr size_t kCachedLayouts = 8192;
constexpr size_t kCachedExtents = 32768;
constexpr int kMaxCachedText = 256;  // bytes

struct ReusedLayout {
  PangoLayout* l = nullptr;
  bool rtl = false;  // made for text read right to left
  bool busy = false;
  uint64_t font = 0;  // Realized::id of the font set on the layout
  bool attrs = false;
  std::string key;  // the key of the short run it holds when it was measured last (else empty)
  ~ReusedLayout() {
    if (l) g_object_unref(l);
  }
  // leaves the layout to whoever has it (a parent process)
  void Forget() {
    l = nullptr;
    busy = attrs = false;
    font = 0;
    key.clear();
  }
};
ReusedLayout& Reused() {
  thread_local ReusedLayout c;
  return c;
}

struct KeptLayout {
  std::string key;
  PangoLayout* l;
  int width;   // device pixels (LayoutWidth)
  bool attrs;  // underlines, strike-out or spacing set on it
  bool runMade = false;
  std::shared_ptr<const GlyphRun> run;  // its glyphs as masks, once drawn (null: Pango draws it)
  // `l` is null for a run shaped simply until a Pango layout of it is wanted
};
// Entries by key, most recently used first, at most `capacity`.
template <class Entry>
struct Lru {
  explicit Lru(size_t capacity) : capacity(capacity) {}
  size_t capacity;
  std::list<Entry> order;
  std::unordered_map<std::string_view, typename std::list<Entry>::iterator> index;
  // The entry found last (a text is measured, then drawn at once): no
  // second look-up for it.  Cleared when an entry goes.
  typename std::list<Entry>::iterator last;
  bool lastSet = false;
  // The entry of `key` where it is, or null.
  const Entry* Peek(const std::string& key) {
    if (lastSet && last->key == key) return &*last;
    auto it = index.find(key);
    if (it == index.end()) return nullptr;
    last = it->second, lastSet = true;
    return &*last;
  }
  // The entry of `key` moved to the front, or null.
  Entry* Find(const std::string& key) {
    if (!(lastSet && last->key == key)) {
      auto it = index.find(key);
      if (it == index.end()) return nullptr;
      last = it->second, lastSet = true;
    }
    order.splice(order.begin(), order, last);
    return &order.front();
  }
  // Adds an entry (its `key` member the key) at the front; the oldest goes
  // (through `drop`) when there are more than `capacity`.
  template <class Drop>
  Entry& Add(Entry e, Drop drop) {
    order.push_front(std::move(e));
    index.emplace(order.front().key, order.begin());
    if (order.size() > capacity) {
      Entry& oldest = order.back();
      index.erase(oldest.key);
      drop(oldest);
      order.pop_back();
      lastSet = false;
    }
    return order.front();
  }
};
struct LayoutLru : Lru<KeptLayout> {
  LayoutLru() : Lru(kCachedLayouts) {}
  ~LayoutLru() {
    for (KeptLayout& k : order)
      if (k.l) g_object_unref(k.l);
  }
  // leaves the layouts to whoever has them (a parent process)
  void Forget() {
    index.clear();
    order.clear();
    lastSet = false;
  }
};
// The kept layout in use by the outermost run being measured or drawn: it
// is held without a reference of its own (cheaper than taking one for each
// of the thousands of runs of a paint); should a nested run push it out of
// the store, it goes when that run is done with it.
struct PinnedLayout {
  PangoLayout* l = nullptr;
  bool dropped = false;
};
PinnedLayout& Pinned() {
  thread_local PinnedLayout p;
  return p;
}
void DropKept(KeptLayout& gone) {
  PinnedLayout& pin = Pinned();
  if (!gone.l) return;
  if (gone.l == pin.l) pin.dropped = true;
  else g_object_unref(gone.l);
}
LayoutLru& Layouts() {
  thread_local LayoutLru c;
  return c;
}
// Widths in two generations of at most kCachedExtents / 2 runs each: a run
// found in the older one moves to the newer; when the newer is full it
// becomes the older and the oldest widths go.  (Cheaper than keeping an
// exact order: measuring is called many times per text.)
struct ExtentCache {
  std::unordered_map<std::string, int> newer, older;
  const int* Find(const std::string& key) {
    if (auto it = newer.find(key); it != newer.end()) return &it->second;
    auto it = older.find(key);
    if (it == older.end()) return nullptr;
    return Add(key, it->second);
  }
  const int* Add(const std::string& key, int width) {
    if (newer.size() >= kCachedExtents / 2) {
      older.swap(newer);
      newer.clear();
    }
    return &newer.emplace(key, width).first->second;
  }
};
ExtentCache& Extents() {
  thread_local ExtentCache c;
  return c;
}
// The widths of the last few long runs measured (keys and all): a text
// measured several times over (a chart label measures its text for its
// frame, its place and its lines) is laid out once.
struct LongExtents {
  static constexpr size_t kKept = 4;
  std::string keys[kKept];
  int widths[kKept] = {};
  size_t next = 0;
  const int* Find(const std::string& key) const {
    for (size_t i = 0; i < kKept; ++i)
      if (keys[i] == key) return &widths[i];
    return nullptr;
  }
  void Add(const std::string& key, int width) {
    keys[next] = key;
    widths[next] = width;
    next = (next + 1) % kKept;
  }
};
LongExtents& LongWidths() {
  thread_local LongExtents c;
  return c;
}

int LayoutWidth(PangoLayout* l, Realized* rf);

}  // namespace

Layout::~Layout() {
  if (reused) {
    Reused().busy = false;
  } else if (pinned) {
    PinnedLayout& pin = Pinned();
    if (pin.dropped) g_object_unref(l);
    pin = PinnedLayout{};
  } else if (l) {
    g_object_unref(l);
  }
}

// Text, font and attributes on a layout.
void SetUpLayout(PangoLayout* l, DeviceContext* dc, Realized* rf, const char* text, int len, int ulStart, int ulEnd,
                 bool setFont, bool* attrsSet) {
  if (setFont) pango_layout_set_font_description(l, rf->desc);
  // invalid UTF-8 is drawn as replacement characters, never rejected
  len = std::max(len, 0);
  gLongestLayout = std::max(gLongestLayout, (size_t)len);
  if (g_utf8_validate(text, len, nullptr)) {
    pango_layout_set_text(l, text, len);
  } else {
    gchar* fixed = g_utf8_make_valid(text, len);
    pango_layout_set_text(l, fixed, -1);
    g_free(fixed);
  }
  Font* f = dc->st.font ? dc->st.font : StockFont(SYSTEM_FONT);
  bool want = f->lf.lfUnderline || f->lf.lfStrikeOut || (ulStart >= 0 && ulEnd > ulStart) || dc->st.charExtra;
  *attrsSet = want;
  const char* laid = pango_layout_get_text(l);
  const std::vector<std::pair<int, int>> blanks = BlanksBesideDesktopCharacters(laid, (int)std::strlen(laid));
  if (want || !blanks.empty()) {
    PangoAttrList* attrs = pango_attr_list_new();
    if (f->lf.lfUnderline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (f->lf.lfStrikeOut) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    if (ulStart >= 0 && ulEnd > ulStart) {
      PangoAttribute* a = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
      a->start_index = (guint)ulStart;
      a->end_index = (guint)ulEnd;
      pango_attr_list_insert(attrs, a);
    }
    if (dc->st.charExtra) pango_attr_list_insert(attrs, pango_attr_letter_spacing_new(dc->st.charExtra * PANGO_SCALE));
    // Blanks beside a desktop font's characters are items of their own, so
    // that they come from the built-in files as the font's other characters
    // do (Pango gives a blank the font of the item it is in): an attribute
    // that changes nothing else (fallback is on by default) starts and ends one.
    for (const auto& [first, last] : blanks) {
      PangoAttribute* a = pango_attr_fallback_new(TRUE);
      a->start_index = (guint)first;
      a->end_index = (guint)last;
      pango_attr_list_insert(attrs, a);
    }
    pango_layout_set_attributes(l, attrs);
    pango_attr_list_unref(attrs);
  } else if (pango_layout_get_attributes(l)) {
    pango_layout_set_attributes(l, nullptr);
  }
  RunsOnTheBaseline(l);
}

PangoLayout* NewLayout(bool rtl) {
  PangoLayout* l = pango_layout_new(rtl ? Env().rtl : Env().ctx);
  pango_layout_set_single_paragraph_mode(l, TRUE);
  if (rtl) pango_layout_set_auto_dir(l, FALSE);
  return l;
}

namespace {

// The key of a run: font, underlined range, character spacing, then the bytes.
// Written into `key`, whose buffer the caller keeps between runs (a paint
// looks up thousands).  A run without underlines or spacing (nearly all)
// has a short head, so that the key of a short text (a number) fits in the
// string itself.
const std::string& RunKey(std::string& key, DeviceContext* dc, Realized* rf, const char* text, int len, int ulStart,
                          int ulEnd) {
  const int32_t font = (int32_t)rf->runFont;
  const char rtl = RightToLeftReading(dc) ? 2 : 0;
  if (ulStart == -1 && ulEnd == -1 && dc->st.charExtra == 0) {
    key.assign(1, rtl);
    key.append(reinterpret_cast<const char*>(&font), sizeof font);
  } else {
    const int32_t head[4] = {font, ulStart, ulEnd, (int32_t)dc->st.charExtra};
    key.assign(1, (char)(rtl + 1));
    key.append(reinterpret_cast<const char*>(head), sizeof head);
  }
  key.append(text, (size_t)len);
  return key;
}

// The shared reusable layout set up for a run (a fresh one when it is in use).
void ReuseLayout(Layout& out, DeviceContext* dc, Realized* rf, const char* text, int len, int ulStart, int ulEnd) {
  bool attrs = false;
  ReusedLayout& reused = Reused();
  const bool rtl = RightToLeftReading(dc);
  if (!reused.busy) {
    if (reused.l && reused.rtl != rtl) {
      g_object_unref(reused.l);
      reused = ReusedLayout{};
    }
    if (!reused.l) reused.l = NewLayout(rtl), reused.rtl = rtl;
    reused.busy = true;
    reused.key.clear();
    out.reused = true;
    out.l = reused.l;
    SetUpLayout(out.l, dc, rf, text, len, ulStart, ulEnd, reused.font != rf->id, &attrs);
    reused.font = rf->id;
    reused.attrs = attrs;
  } else {
    out.l = NewLayout(rtl);
    SetUpLayout(out.l, dc, rf, text, len, ulStart, ulEnd, true, &attrs);
  }
}

// Whether runs in the DC's font may be shaped simply when nothing is
// underlined: no underline, strike-out or character spacing.
bool PlainRuns(DeviceContext* dc) {
  if (!SimpleShaping() || dc->st.charExtra || RightToLeftReading(dc)) return false;
  const Font* f = dc->st.font ? dc->st.font : StockFont(SYSTEM_FONT);
  return !f->lf.lfUnderline && !f->lf.lfStrikeOut;
}

// The simple shape of a plain run (key `key`), or null when Pango must lay
// it out.  The last one is kept: a run measured is drawn next.
const SimpleShape* ShapeRun(Realized* rf, const std::string& key, const char* text, int len) {
  thread_local struct {
    std::string key;
    SimpleShape shape;
    bool ok = false;
  } last;
  if (last.key != key) {
    last.key = key;
    last.ok = ShapeSimple(SimpleFontFor(rf->runFont, rf->desc, Env().ctx), text, len, last.shape);
  }
  return last.ok ? &last.shape : nullptr;
}

// Device width of a run of `units` Pango units (whole pixels).
int UnitsWidth(int64_t units, Realized* rf) { return ExtentOf((double)(units / PANGO_SCALE) * rf->scaleX); }

// The glyph run of a simple shape.
std::shared_ptr<const GlyphRun> ShapeGlyphs(Realized* rf, const SimpleShape& shape) {
  return SimpleGlyphRun(SimpleFontFor(rf->runFont, rf->desc, Env().ctx), shape);
}

// Whether the run of `key` is drawn for the first time, as far as the runs
// drawn since the record last started again tell: a run shaped simply is
// kept only when it is drawn again (a page of new texts, as after a scroll, is
// drawn once; keeping its runs would cost more than shaping them).  The
// record holds hashes in sets of four; a run whose set is full is kept at once
// (no two runs can push each other out for ever), and the record starts
// again when it is a quarter full.
bool FirstDrawn(const std::string& key) {
  constexpr size_t kSets = 4096, kWays = 4;
  thread_local std::vector<size_t> seen(kSets * kWays, 0);
  thread_local size_t added = 0;
  const size_t h = std::hash<std::string>()(key);
  const size_t tag = h | 1;  // never 0 (an empty place)
  size_t* set = &seen[((h >> 8) & (kSets - 1)) * kWays];
  for (size_t w = 0; w < kWays; ++w)
    if (set[w] == tag) return false;
  for (size_t w = 0; w < kWays; ++w)
    if (set[w] == 0) {
      set[w] = tag;
      if (++added >= kSets * kWays / 4) std::fill(seen.begin(), seen.end(), 0), added = 0;
      return true;
    }
  return false;
}

}  // namespace

// A one-line layout of `text` in the DC's font; `ulStart/ulEnd` underline a
// byte range.  `drawing`: with its glyph run when it has one.  `pango`: with
// a Pango layout (else a run shaped simply may come without one).
void MakeLayout(Layout& out, DeviceContext* dc, Realized* rf, const char* text, int len, int ulStart, int ulEnd,
                bool drawing, bool pango) {
  len = std::max(len, 0);
  gTextBytes += (unsigned)len;
  out.dc = dc, out.rf = rf, out.text = text, out.len = len, out.ulStart = ulStart, out.ulEnd = ulEnd;
  if (len > kMaxCachedText) {
    ReuseLayout(out, dc, rf, text, len, ulStart, ulEnd);
    return;
  }
  thread_local std::string scratch;
  const std::string& key = RunKey(scratch, dc, rf, text, len, ulStart, ulEnd);
  LayoutLru& lru = Layouts();
  KeptLayout* k = lru.Find(key);
  const SimpleShape* shape =
      !k && ulStart == -1 && ulEnd == -1 && PlainRuns(dc) ? ShapeRun(rf, key, text, len) : nullptr;
  bool pangoDraws = false;
  if (shape && drawing && !pango && FirstDrawn(key)) {  // drawn straight from its glyphs, not kept
    if (std::shared_ptr<const GlyphRun> run = ShapeGlyphs(rf, *shape)) {
      out.width = UnitsWidth(shape->width, rf);
      out.run = std::move(run);
      return;
    }
    pangoDraws = true;  // kept with its layout
  }
  if (shape) {
    KeptLayout e{key, nullptr, UnitsWidth(shape->width, rf), false};
    if (drawing) e.run = pangoDraws ? nullptr : ShapeGlyphs(rf, *shape), e.runMade = true;
    k = &lru.Add(std::move(e), DropKept);
  } else if (!k) {
    PangoLayout* l = nullptr;
    bool attrs = false;
    ReusedLayout& reused = Reused();
    if (!reused.busy && reused.l && reused.key == key) {  // the run just measured (a cell measured, then drawn)
      l = reused.l;
      attrs = reused.attrs;
      reused.l = nullptr;  // the next measurement makes a new one, font and all
      reused.key.clear();
      reused.font = 0;
      reused.attrs = false;
    } else {
      l = NewLayout(RightToLeftReading(dc));
      SetUpLayout(l, dc, rf, text, len, ulStart, ulEnd, true, &attrs);
    }
    k = &lru.Add(KeptLayout{key, l, LayoutWidth(l, rf), attrs}, DropKept);
  }
  if (drawing && !k->runMade) {
    if (k->l) {
      if (!k->attrs) k->run = MakeGlyphRun(k->l);
    } else if (const SimpleShape* again = ShapeRun(rf, key, text, len)) {
      k->run = ShapeGlyphs(rf, *again);
    }
    k->runMade = true;
  }
  // shaped simply, now wanted laid out (or drawn by Pango: its glyphs overlap)
  if ((pango || (drawing && !k->run)) && !k->l) {
    bool attrs = false;
    k->l = NewLayout(RightToLeftReading(dc));
    SetUpLayout(k->l, dc, rf, text, len, ulStart, ulEnd, true, &attrs);
  }
  // kept alive even if a nested run pushes it out
  PinnedLayout& pin = Pinned();
  if (!k->l) {
    out.l = nullptr;
  } else if (!pin.l) {
    pin.l = k->l;
    out.pinned = true;
    out.l = k->l;
  } else {
    out.l = static_cast<PangoLayout*>(g_object_ref(k->l));
  }
  out.width = k->width;
  if (drawing) out.run = k->run;
}

// The Pango layout of a made layout, laid out now for a run shaped simply.
PangoLayout* PangoOf(Layout& lay) {
  if (!lay.l) {
    bool attrs = false;
    lay.l = NewLayout(RightToLeftReading(lay.dc));
    SetUpLayout(lay.l, lay.dc, lay.rf, lay.text, lay.len, lay.ulStart, lay.ulEnd, true, &attrs);
  }
  return lay.l;
}

// The device width of a made layout.
int WidthOf(Layout& lay, Realized* rf) {
  if (lay.width < 0) lay.width = LayoutWidth(lay.l, rf);
  return lay.width;
}

namespace {

int LayoutWidth(PangoLayout* l, Realized* rf) {
  double pixels;
  if (PangoSumsHold(l)) {
    PangoRectangle logical;
    pango_layout_get_pixel_extents(l, nullptr, &logical);
    pixels = logical.width;
  } else {  // (whole pixels from the line's start at 0, as Pango rounds its extents)
    pixels = std::ceil(LineUnits(l) / (double)PANGO_SCALE);
  }
  return ExtentOf(pixels * rf->scaleX);
}

// ---- forks ----------------------------------------------------------------------------------
// A child made by fork() has only the thread that forked.  Another thread's
// text work holds locks of Pango, fontconfig, GLib and this layer while it
// runs, and Pango finishes a font look-up on threads of its own after the
// call that started it has returned: a child that inherited either would
// wait for them for ever.  So a fork waits until no thread is inside text
// work (the gate), with the layer's tables taken, and the child's thread
// starts on a font map, contexts and layouts of its own; what it inherited
// is left alone.
thread_local int tTextDepth = 0;
thread_local bool tForkTookGate = false;

void InitGate(pthread_rwlock_t* gate) {
  pthread_rwlockattr_t a;
  pthread_rwlockattr_init(&a);
  // a fork that waits holds new text work back: threads that draw all the
  // time cannot keep it waiting
  pthread_rwlockattr_setkind_np(&a, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP);
  pthread_rwlock_init(gate, &a);
  pthread_rwlockattr_destroy(&a);
}

pthread_rwlock_t* Gate();

std::mutex* const kTables[] = {&ObjectTableMutex(), &WrapperMapMutex(), &RecordingMutex()};

void AtForkPrepare() {
  // (a thread that forks inside its own text work cannot wait for it to end)
  tForkTookGate = tTextDepth == 0;
  if (tForkTookGate) pthread_rwlock_wrlock(Gate());
  for (std::mutex* m : kTables) m->lock();
}

void AtForkParent() {
  for (std::mutex* m : kTables) m->unlock();
  if (tForkTookGate) pthread_rwlock_unlock(Gate());
}

void AtForkChild() {
  for (std::mutex* m : kTables) new (m) std::mutex;
  InitGate(Gate());
  if (tTextDepth > 0) {
    pthread_rwlock_rdlock(Gate());  // the work under way ends here
    return;
  }
  tEnv.env = nullptr;
  Reused().Forget();
  Layouts().Forget();
  Pinned() = PinnedLayout{};
}

pthread_rwlock_t* Gate() {
  static pthread_rwlock_t* gate = [] {
    auto* g = new pthread_rwlock_t;
    InitGate(g);
    pthread_atfork(AtForkPrepare, AtForkParent, AtForkChild);
    return g;
  }();
  return gate;
}
// Pango units of text[a, b) laid out alone.
int64_t UnitsOf(DeviceContext* dc, Realized* rf, const char* text, size_t a, size_t b) {
  Layout lay;
  ReuseLayout(lay, dc, rf, text + a, (int)(b - a), -1, -1);
  return LineUnits(lay.l);
}

// The width of a run whose long characters are parted (PartText): the
// layout of what is left, and each stretch cut laid out with the few bytes
// of the character before it, whose width is taken off again (what they
// change of the stretch's first glyphs, the base a mark sits on, counts
// where it stands).
int PartedWidth(DeviceContext* dc, Realized* rf, const char* text, const PartedText& parted) {
  int64_t units = UnitsOf(dc, rf, parted.shortened.data(), 0, parted.shortened.size());
  for (const PartedText::Cut& cut : parted.cuts)
    units += UnitsOf(dc, rf, text, cut.context, cut.to) - UnitsOf(dc, rf, text, cut.context, cut.from);
  return ExtentOf(std::ceil(std::max<int64_t>(0, units) / (double)PANGO_SCALE) * rf->scaleX);
}

}  // namespace

void InstallForkHandlers() { Gate(); }

TextWork::TextWork() {
  if (tTextDepth++ == 0) pthread_rwlock_rdlock(Gate());
}

TextWork::~TextWork() {
  if (--tTextDepth == 0) pthread_rwlock_unlock(Gate());
}

// Device-space width of a run.
int RunWidth(DeviceContext* dc, const char* text, int len) {
  if (len <= 0) return 0;
  gTextBytes += (unsigned)len;
  Realized* rf = CurrentFont(dc);
  if (IsSymbolFont(dc)) return ExtentOf((double)SymbolCell(rf) * len);
  if (len > kMaxCachedText) {
    thread_local std::string longKey;
    const std::string& key = RunKey(longKey, dc, rf, text, len, -1, -1);
    LongExtents& kept = LongWidths();
    if (const int* w = kept.Find(key)) return *w;
    thread_local PartedText parted;
    int width;
    if (!PartText(text, (size_t)len, parted)) {
      Layout lay;
      ReuseLayout(lay, dc, rf, text, len, -1, -1);
      width = WidthOf(lay, rf);
    } else {
      width = PartedWidth(dc, rf, text, parted);
    }
    kept.Add(key, width);
    return width;
  }
  // simple runs from the font's table of pairs, when it has them (no
  // look-up costs less)
  const bool plain = PlainRuns(dc);
  int64_t units = 0;
  if (plain && PairRunWidth(SimpleFontFor(rf->runFont, rf->desc, Env().ctx), text, len, units))
    return UnitsWidth(units, rf);
  // a run drawn before has its width with its layout; one measured only
  // keeps the width, not the layout (unless it is drawn next)
  thread_local std::string scratch;
  const std::string& key = RunKey(scratch, dc, rf, text, len, -1, -1);
  if (const KeptLayout* k = Layouts().Peek(key)) return k->width;
  auto& extents = Extents();
  if (const int* w = extents.Find(key)) return *w;
  if (plain)
    if (const SimpleShape* shape = ShapeRun(rf, key, text, len)) return *extents.Add(key, UnitsWidth(shape->width, rf));
  Layout lay;
  ReuseLayout(lay, dc, rf, text, len, -1, -1);
  const int width = WidthOf(lay, rf);
  if (lay.reused) Reused().key = key;
  extents.Add(key, width);
  return width;
}

// `text` as a layout holds it: every byte that is not part of a valid UTF-8
// character (a zero byte too) becomes U+FFFD.  `at[b]` is where byte b of
// `text` lands in the result (b from 0 to n).
std::string ValidText(const char* text, int n, std::vector<int>& at) {
  std::string out;
  out.reserve((size_t)n + 16);
  at.assign((size_t)n + 1, 0);
  for (int b = 0; b < n;) {
    const char* end = nullptr;
    g_utf8_validate_len(text + b, (gsize)(n - b), &end);
    const int good = (int)(end - (text + b));
    for (int i = 0; i < good; ++i) at[(size_t)(b + i)] = (int)out.size() + i;
    out.append(text + b, (size_t)good);
    b += good;
    if (b < n) {
      at[(size_t)b] = (int)out.size();
      out += "\xEF\xBF\xBD";
      ++b;
    }
  }
  at[(size_t)n] = (int)out.size();
  return out;
}

}  // namespace quilex::gdi

using namespace quilex::gdi;

unsigned long long quilex::TextBytesLaidOut() { return gTextBytes; }

size_t quilex::TakeLongestTextLaidOut() { return std::exchange(gLongestLayout, 0); }
