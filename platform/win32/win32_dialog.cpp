// Draws the dialogs of platform/dialog.h as the system's own dialogs.
//
// A dialog is made from its template the way Windows makes any dialog: the
// template becomes an in-memory dialog template (dialog units, the 8-point
// "MS Sans Serif" font, the standard button, edit, static and combo box
// classes and the common controls' tab control, each control's id, style
// and text), created modeless with CreateDialogIndirectParamW. The system
// lays it out in its own units, draws it, and handles the keyboard (Tab,
// the "&" mnemonics, Enter; Escape arrives as the Cancel command and is
// passed on as the Escape key, as on Linux). After creation the model takes
// the places and sizes the system gave the dialog and its controls.
//
// The model's pixels are those of the templates' font at its nominal size
// (6 x 13 pixels an average character, unitsToPixelsX/Y); they are the
// system's own where the system's dialog font has those metrics, as the
// 8-point font has on Windows at 96 dots per inch. Where it has others
// (another DPI, another font in its place, as under Wine), the view scales
// between the two, so the program's widths (the folded and unfolded log
// panel) fit the dialog as laid out.
//
// Controls show the model's state; what the user does goes back through the
// user* calls. `updating_` keeps the model's own changes (which make the
// controls send notifications too) from being reported back as the user's.
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/dialog_view.h"
#include "platform/win32/win32_messages.h"
#include "platform/win32/win32_text.h"
#include "platform/window.h"

namespace platform {

namespace {

const wchar_t* const kDialogFace = L"MS Sans Serif";
constexpr WORD kDialogPoints = 8;



// An edit control breaks lines at CR LF only.
std::string withCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

std::wstring windowText(HWND window) {
    int n = GetWindowTextLengthW(window);
    std::wstring text(size_t(n) + 1, L'\0');
    n = GetWindowTextW(window, text.data(), n + 1);
    text.resize(size_t(n > 0 ? n : 0));
    return text;
}

// The in-memory dialog template (DLGTEMPLATEEX and its items), written
// field by field; items start on 4-byte boundaries.
class TemplateWriter {
public:
    void word(uint16_t v) { put(&v, 2); }
    void dword(uint32_t v) { put(&v, 4); }
    void text(const std::wstring& s) {
        for (wchar_t ch : s) word(uint16_t(ch));
        word(0);
    }
    void align() {
        while (bytes_.size() % 4) bytes_.push_back(0);
    }
    // Where the item count goes, written once the items are known.
    size_t mark() const { return bytes_.size(); }
    void patchWord(size_t at, uint16_t v) { std::memcpy(bytes_.data() + at, &v, 2); }
    const void* data() const { return bytes_.data(); }

private:
    void put(const void* p, size_t n) {
        auto* b = static_cast<const uint8_t*>(p);
        bytes_.insert(bytes_.end(), b, b + n);
    }
    std::vector<uint8_t> bytes_;
};

struct ControlClass {
    uint16_t atom;        // a predefined class, or 0
    const wchar_t* name;  // else its name
};

ControlClass classOf(ControlKind kind) {
    switch (kind) {
        case ControlKind::PushButton:
        case ControlKind::CheckBox:
        case ControlKind::AutoCheckBox: return {0x0080, nullptr};
        case ControlKind::Edit: return {0x0081, nullptr};
        case ControlKind::Label: return {0x0082, nullptr};
        case ControlKind::ComboBox: return {0x0085, nullptr};
        case ControlKind::Tabs: return {0, WC_TABCONTROLW};
    }
    return {0x0082, nullptr};
}

void controlStyles(const ControlTemplate& c, DWORD& style, DWORD& exStyle) {
    style = WS_CHILD;
    exStyle = 0;
    if (!(c.style & kHidden)) style |= WS_VISIBLE;
    if (c.style & kTabStop) style |= WS_TABSTOP;
    if (c.style & kGroup) style |= WS_GROUP;
    if (c.style & kVerticalScroll) style |= WS_VSCROLL;
    if (c.style & kBorder) style |= WS_BORDER;
    if (c.style & kStaticEdge) exStyle |= WS_EX_STATICEDGE;
    switch (c.kind) {
        case ControlKind::PushButton: style |= BS_PUSHBUTTON; break;
        case ControlKind::CheckBox: style |= BS_CHECKBOX; break;
        case ControlKind::AutoCheckBox: style |= BS_AUTOCHECKBOX; break;
        case ControlKind::Edit:
            if (c.style & kMultiLine) style |= ES_MULTILINE;
            if (c.style & kReadOnly) style |= ES_READONLY;
            if (c.style & kWantReturn) style |= ES_WANTRETURN;
            if (c.style & kAutoScroll) style |= ES_AUTOHSCROLL | ES_AUTOVSCROLL;
            break;
        case ControlKind::ComboBox: style |= (c.style & kEditableField) ? CBS_DROPDOWN : CBS_DROPDOWNLIST; break;
        case ControlKind::Label:
            if (c.style & kCentred) style |= SS_CENTER | SS_CENTERIMAGE;
            break;
        case ControlKind::Tabs:
            // A page lies over the tab control: the tab control must not
            // paint over it.
            style |= WS_CLIPSIBLINGS;
            if (c.style & kHotTrack) style |= TCS_HOTTRACK;
            break;
    }
}

std::vector<uint8_t> buildTemplate(const DialogTemplate& t) {
    TemplateWriter w;
    // Top-level: a popup with a caption but no system menu, modal frame,
    // centred; child: a control of its parent. Both created hidden.
    DWORD style = t.kind == DialogKind::TopLevel
                      ? WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER | DS_3DLOOK | DS_SETFONT
                      : WS_CHILD | DS_CONTROL | DS_ABSALIGN | DS_SETFONT;
    w.word(1);       // version
    w.word(0xFFFF);  // an extended template
    w.dword(0);      // help id
    w.dword(WS_EX_CONTROLPARENT);
    w.dword(style);
    size_t count = w.mark();
    w.word(0);
    w.word(0);
    w.word(0);
    w.word(uint16_t(t.width));
    w.word(uint16_t(t.height));
    w.word(0);  // no menu
    w.word(0);  // the dialog class
    w.text(wideText(t.caption ? t.caption : ""));
    w.word(kDialogPoints);
    w.word(FW_NORMAL);
    w.word(0);  // not italic, default character set
    w.text(kDialogFace);
    for (int i = 0; i < t.controlCount; ++i) {
        const ControlTemplate& c = t.controls[i];
        DWORD controlStyle, exStyle;
        controlStyles(c, controlStyle, exStyle);
        w.align();
        w.dword(0);
        w.dword(exStyle);
        w.dword(controlStyle);
        w.word(uint16_t(c.x));
        w.word(uint16_t(c.y));
        w.word(uint16_t(c.width));
        w.word(uint16_t(c.height));
        w.dword(uint32_t(c.id));  // kNoId: the system's -1 too
        ControlClass cls = classOf(c.kind);
        if (cls.atom) {
            w.word(0xFFFF);
            w.word(cls.atom);
        } else {
            w.text(cls.name);
        }
        bool titled = c.kind != ControlKind::Tabs && c.kind != ControlKind::ComboBox;
        w.text(titled && c.text ? wideText(c.text) : std::wstring());
        w.word(0);  // no creation data
    }
    w.patchWord(count, uint16_t(t.controlCount));
    auto* bytes = static_cast<const uint8_t*>(w.data());
    return std::vector<uint8_t>(bytes, bytes + w.mark());
}

bool sameRect(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

bool sameFont(const FontSpec& a, const FontSpec& b) {
    return a.set == b.set && a.height == b.height && a.width == b.width && a.weight == b.weight && a.face == b.face;
}

struct Item {
    HWND window = nullptr;
    Rect shownRect;
    bool shownVisible = false;
    FontSpec shownFont;
    HFONT font = nullptr;
};

class Win32View : public DialogView {
public:
    explicit Win32View(Dialog* dialog) : dialog_(dialog) {}
    ~Win32View() override;

    bool build();
    void controlChanged(const Control& c) override;
    void itemsChanged(const Control& c) override;
    void scrolled(const Control& c) override;
    void focused(const Control& c) override;
    void dialogChanged() override;
    void showStep(double untilSeconds) override;
    bool tabDisplayArea(const Control& tabs, Rect& area) override;

    HWND window() const { return window_; }
    INT_PTR handle(UINT message, WPARAM wParam, LPARAM lParam);

private:
    Item* itemFor(const Control& c);
    void applyState(Item& item, const Control& c);
    Rect clientRectOf(HWND child) const;  // native pixels
    // Model and native pixels; a top-level dialog keeps its place on the
    // screen as it is and scales its size only.
    Rect toNative(const Rect& r, bool place = true) const;
    Rect toModel(const Rect& r, bool place = true) const;

    Dialog* dialog_;
    std::vector<uint8_t> template_;
    HWND window_ = nullptr;
    std::vector<Item> items_;  // one per control, same order
    bool updating_ = false;
    Rect shownRect_;
    bool shownVisible_ = false;
    std::string shownTitle_;
    int baseX_ = 6, baseY_ = 13;  // native pixels of an average character
};

INT_PTR CALLBACK dialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(window, DWLP_USER, LONG_PTR(lParam));
        return FALSE;  // the model sets the focus
    }
    auto* view = reinterpret_cast<Win32View*>(GetWindowLongPtrW(window, DWLP_USER));
    return view ? view->handle(message, wParam, lParam) : FALSE;
}

Win32View::~Win32View() {
    for (Item& item : items_)
        if (item.font) DeleteObject(item.font);
    if (window_) {
        if (!dialog_->parent) removeDialogWindow(window_);
        SetWindowLongPtrW(window_, DWLP_USER, 0);
        DestroyWindow(window_);
    }
}

Rect Win32View::toNative(const Rect& r, bool place) const {
    auto x = [&](int v) { return MulDiv(v, baseX_, unitsToPixelsX(4)); };
    auto y = [&](int v) { return MulDiv(v, baseY_, unitsToPixelsY(8)); };
    return {place ? x(r.x) : r.x, place ? y(r.y) : r.y, x(r.width), y(r.height)};
}

Rect Win32View::toModel(const Rect& r, bool place) const {
    auto x = [&](int v) { return MulDiv(v, unitsToPixelsX(4), baseX_); };
    auto y = [&](int v) { return MulDiv(v, unitsToPixelsY(8), baseY_); };
    return {place ? x(r.x) : r.x, place ? y(r.y) : r.y, x(r.width), y(r.height)};
}

Rect Win32View::clientRectOf(HWND child) const {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(HWND_DESKTOP, window_, reinterpret_cast<POINT*>(&r), 2);
    return {int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top)};
}

bool Win32View::build() {
    static bool commonControls = [] {
        INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_TAB_CLASSES};
        return InitCommonControlsEx(&init) != FALSE;
    }();
    (void)commonControls;
    Dialog* d = dialog_;
    HWND parent = nullptr;
    if (d->parent) {
        auto* parentView = dynamic_cast<Win32View*>(d->parent->view.get());
        if (!parentView) return false;
        parent = parentView->window();
    }
    template_ = buildTemplate(*d->source);
    updating_ = true;
    window_ = CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                         reinterpret_cast<LPCDLGTEMPLATEW>(template_.data()), parent,
                                         dialogProcedure, LPARAM(this));
    if (!window_) {
        updating_ = false;
        return false;
    }
    RECT units{0, 0, 4, 8};
    if (MapDialogRect(window_, &units) && units.right > 0 && units.bottom > 0) {
        baseX_ = int(units.right);
        baseY_ = int(units.bottom);
    }
    // The dialog makes its controls in template order, each after the
    // ones before it among its children.
    items_.resize(d->controls.size());
    HWND h = GetWindow(window_, GW_CHILD);
    for (size_t i = 0; i < d->controls.size() && h; ++i, h = GetWindow(h, GW_HWNDNEXT)) {
        Control& c = d->controls[i];
        Item& item = items_[i];
        item.window = h;
        // The system's layout is what the model keeps from now on.
        c.rect = toModel(clientRectOf(h));
        item.shownRect = c.rect;
        item.shownVisible = c.visible;
    }
    RECT r;
    GetWindowRect(window_, &r);
    if (d->parent) {
        MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
        // A page lies over the tab control and the others of its parent.
        SetWindowPos(window_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    } else {
        addDialogWindow(window_);
    }
    d->rect = toModel({int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top)}, d->parent != nullptr);
    shownRect_ = d->rect;
    shownTitle_ = d->title;
    updating_ = false;
    for (size_t i = 0; i < d->controls.size(); ++i) {
        if (d->controls[i].kind == ControlKind::Tabs || d->controls[i].kind == ControlKind::ComboBox)
            itemsChanged(d->controls[i]);
        applyState(items_[i], d->controls[i]);
    }
    return true;
}

Item* Win32View::itemFor(const Control& c) {
    size_t index = size_t(&c - dialog_->controls.data());
    return index < items_.size() && items_[index].window ? &items_[index] : nullptr;
}

void Win32View::applyState(Item& item, const Control& c) {
    HWND h = item.window;
    if (!h) return;
    bool was = updating_;
    updating_ = true;
    switch (c.kind) {
        case ControlKind::PushButton:
        case ControlKind::Label: {
            std::wstring text = wideText(c.text);
            if (windowText(h) != text) SetWindowTextW(h, text.c_str());
            break;
        }
        case ControlKind::CheckBox:
        case ControlKind::AutoCheckBox: {
            std::wstring text = wideText(c.text);
            if (windowText(h) != text) SetWindowTextW(h, text.c_str());
            WPARAM state = c.checked ? BST_CHECKED : BST_UNCHECKED;
            if (SendMessageW(h, BM_GETCHECK, 0, 0) != LRESULT(state)) SendMessageW(h, BM_SETCHECK, state, 0);
            break;
        }
        case ControlKind::Edit: {
            std::wstring text = wideText(withCrLf(c.text));
            if (windowText(h) != text) SetWindowTextW(h, text.c_str());
            break;
        }
        case ControlKind::ComboBox:
            if (SendMessageW(h, CB_GETCURSEL, 0, 0) != c.selection) SendMessageW(h, CB_SETCURSEL, WPARAM(c.selection), 0);
            break;
        case ControlKind::Tabs:
            if (c.selection >= 0 && SendMessageW(h, TCM_GETCURSEL, 0, 0) != c.selection)
                SendMessageW(h, TCM_SETCURSEL, WPARAM(c.selection), 0);
            break;
    }
    if (!sameRect(item.shownRect, c.rect)) {
        Rect n = toNative(c.rect);
        SetWindowPos(h, nullptr, n.x, n.y, n.width, n.height, SWP_NOZORDER | SWP_NOACTIVATE);
        item.shownRect = c.rect;
    }
    if (item.shownVisible != c.visible || bool(IsWindowVisible(h)) != c.visible) {
        ShowWindow(h, c.visible ? SW_SHOWNA : SW_HIDE);
        item.shownVisible = c.visible;
    }
    if (!sameFont(item.shownFont, c.font)) {
        HFONT font = nullptr;
        if (c.font.set) {
            std::wstring face = wideText(c.font.face);
            font = CreateFontW(c.font.height, c.font.width, 0, 0, c.font.weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                               OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                               face.empty() ? nullptr : face.c_str());
        }
        // Without a font of its own, the control takes the dialog's again.
        HFONT shown = font ? font : reinterpret_cast<HFONT>(SendMessageW(window_, WM_GETFONT, 0, 0));
        SendMessageW(h, WM_SETFONT, WPARAM(shown), TRUE);
        if (item.font) DeleteObject(item.font);
        item.font = font;
        item.shownFont = c.font;
    }
    updating_ = was;
}

void Win32View::controlChanged(const Control& c) {
    if (Item* item = itemFor(c)) applyState(*item, c);
}

void Win32View::itemsChanged(const Control& c) {
    Item* item = itemFor(c);
    if (!item) return;
    bool was = updating_;
    updating_ = true;
    HWND h = item->window;
    if (c.kind == ControlKind::ComboBox) {
        SendMessageW(h, CB_RESETCONTENT, 0, 0);
        for (const std::string& entry : c.items) {
            std::wstring text = wideText(entry);
            SendMessageW(h, CB_ADDSTRING, 0, LPARAM(text.c_str()));
        }
    } else if (c.kind == ControlKind::Tabs) {
        SendMessageW(h, TCM_DELETEALLITEMS, 0, 0);
        for (size_t i = 0; i < c.items.size(); ++i) {
            std::wstring text = wideText(c.items[i]);
            TCITEMW tab{};
            tab.mask = TCIF_TEXT;
            tab.pszText = text.data();
            SendMessageW(h, TCM_INSERTITEMW, WPARAM(i), LPARAM(&tab));
        }
    }
    updating_ = was;
    applyState(*item, c);
}

void Win32View::scrolled(const Control& c) {
    Item* item = itemFor(c);
    if (!item || c.kind != ControlKind::Edit) return;
    LRESULT first = SendMessageW(item->window, EM_GETFIRSTVISIBLELINE, 0, 0);
    SendMessageW(item->window, EM_LINESCROLL, 0, LPARAM(c.topLine - int(first)));
}

void Win32View::focused(const Control& c) {
    Item* item = itemFor(c);
    if (!item) return;
    HWND top = dialog_->parent ? GetAncestor(window_, GA_ROOT) : window_;
    SendMessageW(top, WM_NEXTDLGCTL, WPARAM(item->window), TRUE);
}

void Win32View::dialogChanged() {
    Dialog* d = dialog_;
    if (d->title != shownTitle_) {
        SetWindowTextW(window_, wideText(d->title).c_str());
        shownTitle_ = d->title;
    }
    if (!sameRect(d->rect, shownRect_)) {
        Rect n = toNative(d->rect, d->parent != nullptr);
        SetWindowPos(window_, nullptr, n.x, n.y, n.width, n.height, SWP_NOZORDER | SWP_NOACTIVATE);
        shownRect_ = d->rect;
    }
    if (d->visible != shownVisible_) {
        shownVisible_ = d->visible;
        if (!d->visible) {
            ShowWindow(window_, SW_HIDE);
        } else if (d->parent) {
            SetWindowPos(window_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        } else {
            ShowWindow(window_, SW_SHOW);
            SetForegroundWindow(window_);
        }
    }
}

void Win32View::showStep(double untilSeconds) {
    if (!IsWindowVisible(window_)) return;
    // Paint what moved, then let the time run, the user's input dropped.
    UpdateWindow(window_);
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            bool input = (message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST) ||
                         (message.message >= WM_MOUSEFIRST && message.message <= WM_MOUSELAST);
            if (input) continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (monotonicSeconds() >= untilSeconds) break;
        Sleep(1);
    }
}

bool Win32View::tabDisplayArea(const Control& tabs, Rect& area) {
    Item* item = itemFor(tabs);
    if (!item) return false;
    Rect outer = clientRectOf(item->window);
    RECT r{outer.x, outer.y, outer.x + outer.width, outer.y + outer.height};
    SendMessageW(item->window, TCM_ADJUSTRECT, FALSE, LPARAM(&r));
    area = toModel({int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top)});
    return true;
}

INT_PTR Win32View::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    Dialog* d = dialog_;
    switch (message) {
        case WM_CLOSE:
            userClose(d);
            return TRUE;
        case WM_COMMAND: {
            if (updating_) return TRUE;
            int id = LOWORD(wParam);
            int code = HIWORD(wParam);
            const Control* c = nullptr;
            for (const Control& each : d->controls)
                if (each.id == id) c = &each;
            if (!c) {
                // Escape, as the dialog's keyboard handling reports it.
                if (id == IDCANCEL) {
                    userKey(d, Key::Escape);
                    return TRUE;
                }
                return FALSE;
            }
            switch (c->kind) {
                case ControlKind::PushButton:
                case ControlKind::CheckBox:
                case ControlKind::AutoCheckBox:
                    if (code == BN_CLICKED) userClick(d, id);
                    return TRUE;
                case ControlKind::Edit:
                    if (code == EN_CHANGE) {
                        std::string text = utf8Text(windowText(reinterpret_cast<HWND>(lParam)));
                        if (text != c->text) userType(d, id, text.c_str());
                    }
                    return TRUE;
                case ControlKind::ComboBox:
                    if (code == CBN_SELCHANGE) {
                        LRESULT index = SendMessageW(reinterpret_cast<HWND>(lParam), CB_GETCURSEL, 0, 0);
                        if (index >= 0) userChoose(d, id, int(index));
                    }
                    return TRUE;
                default:
                    return FALSE;
            }
        }
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (updating_ || header->code != TCN_SELCHANGE) return FALSE;
            // The tab control has changed its selection already; the model
            // hears of it as a change about to happen and then done.
            LRESULT index = SendMessageW(header->hwndFrom, TCM_GETCURSEL, 0, 0);
            int id = int(header->idFrom);
            userSelectTab(d, id, int(index));
            for (const Control& each : d->controls)
                if (each.id == id)
                    if (Item* item = itemFor(each)) applyState(*item, each);
            return TRUE;
        }
        default:
            return FALSE;
    }
}

}  // namespace

std::unique_ptr<DialogView> createDrawnView(Dialog* dialog) {
    auto view = std::make_unique<Win32View>(dialog);
    if (!view->build()) return nullptr;
    return view;
}

bool pumpDrawnEvent() { return pumpThreadMessage(); }

namespace {

// The box shown by showDrawnBox: the system's message box, watched through
// a hook on its modal loop (Escape) and a timer on this thread (interrupted).
struct BoxWatch {
    bool (*interrupted)() = nullptr;
    std::wstring caption;
    std::vector<HWND> before;  // the dialogs of this thread before the box
    HWND box = nullptr;
    bool escaped = false;
    bool stopped = false;
};
BoxWatch* watching = nullptr;
HHOOK boxHook = nullptr;

bool isDialogWindow(HWND window) {
    wchar_t name[16] = {};
    return GetClassNameW(window, name, 16) > 0 && std::wcscmp(name, L"#32770") == 0;
}

BOOL CALLBACK noteDialog(HWND window, LPARAM) {
    if (watching && isDialogWindow(window)) watching->before.push_back(window);
    return TRUE;
}

// The box is the one dialog of this thread with its caption that was not
// there before it.
BOOL CALLBACK findBox(HWND window, LPARAM) {
    if (!watching || !isDialogWindow(window)) return TRUE;
    for (HWND old : watching->before)
        if (old == window) return TRUE;
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 256);
    if (watching->caption.compare(0, 255, title) != 0) return TRUE;
    watching->box = window;
    return FALSE;
}

LRESULT CALLBACK onBoxMessage(int code, WPARAM wParam, LPARAM lParam) {
    if (code == MSGF_DIALOGBOX && watching) {
        const MSG* m = reinterpret_cast<const MSG*>(lParam);
        if (m->message == WM_KEYDOWN && m->wParam == VK_ESCAPE) watching->escaped = true;
    }
    return CallNextHookEx(boxHook, code, wParam, lParam);
}

void CALLBACK onBoxTimer(HWND, UINT, UINT_PTR, DWORD) {
    if (!watching || watching->stopped || !watching->interrupted || !watching->interrupted()) return;
    if (!watching->box) EnumThreadWindows(GetCurrentThreadId(), findBox, 0);
    if (!watching->box) return;
    watching->stopped = true;
    PostMessageW(watching->box, WM_CLOSE, 0, 0);
}

}  // namespace

BoxEnd showDrawnBox(const char* text, const char* caption, bool (*interrupted)()) {
    if (watching) return BoxEnd::NotShown;  // one box at a time
    BoxWatch watch;
    watch.interrupted = interrupted;
    watch.caption = wideText(caption ? caption : "");
    watching = &watch;
    EnumThreadWindows(GetCurrentThreadId(), noteDialog, 0);
    boxHook = SetWindowsHookExW(WH_MSGFILTER, onBoxMessage, nullptr, GetCurrentThreadId());
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, onBoxTimer);
    const int answer = MessageBoxW(nullptr, wideText(text ? text : "").c_str(), watch.caption.c_str(),
                                   MB_OK | MB_TOPMOST | MB_SETFOREGROUND);
    if (timer) KillTimer(nullptr, timer);
    if (boxHook) UnhookWindowsHookEx(boxHook);
    boxHook = nullptr;
    watching = nullptr;
    if (answer == 0) return BoxEnd::NotShown;
    if (watch.stopped) return BoxEnd::Interrupted;
    return watch.escaped ? BoxEnd::Escaped : BoxEnd::Dismissed;
}

}  // namespace platform
