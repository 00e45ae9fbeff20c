// The dialog model of platform/dialog.h: control state in memory, messages
// to the procedures, and the choice between the drawing backend and none.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/dialog_readback.h"
#include "platform/dialog_view.h"

namespace platform {

namespace {

// Chosen by useHeadlessDialogs and useDrawnDialogs; when true, createDialog makes no view and
// pumpDialogEvent runs simulatedUser instead of pumpDrawnEvent.
bool headless = false;
// Called once per pumpDialogEvent in headless mode; while empty, pumpDialogEvent returns false.
std::function<void()> simulatedUser;
// Set by createDialog when it returns null and read through dialogErrorCode; a successful
// createDialog leaves it as it was.
uint32_t errorCode = 0;

// The terminal is where someone without a display looks: one line, once.
void tellNoDisplay() {
    // Static, so the line is printed at most once per process however many dialogs fail.
    static bool told = false;
    if (told) return;
    told = true;
    // Two cases: both variables unset or empty says so; otherwise the message names DISPLAY when
    // it is non-empty, else WAYLAND_DISPLAY, as in DISPLAY empty and WAYLAND_DISPLAY set naming
    // the latter.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland))
        std::fprintf(stderr, "no display: the setup dialog needs one (DISPLAY and WAYLAND_DISPLAY are not set)\n");
    else
        std::fprintf(stderr, "no display: the setup dialog cannot open %s\n", x11 && *x11 ? x11 : wayland);
}

// Average character of the 8-point sans: 6 x 13 pixels.
constexpr int kBaseX = 6, kBaseY = 13;

// The tab strip and frame of a tab control, around its display area.
constexpr int kTabStrip = 26, kTabFrame = 3;

// Linear search in control order; the first control with the id wins, so a later duplicate id is
// never found. A null dialog gives null.
Control* find(Dialog* d, int id) {
    if (!d) return nullptr;
    for (Control& c : d->controls)
        if (c.id == id) return &c;
    return nullptr;
}

// Routes through the mutable overload and hands the result back as const, so the getters below
// share one search.
const Control* find(const Dialog* d, int id) { return find(const_cast<Dialog*>(d), id); }

// Without a view, as in headless mode, the change lives only in the control's fields.
void changed(Dialog* d, const Control& c) {
    if (d->view) d->view->controlChanged(c);
}

void dialogChanged(Dialog* d) {
    if (d->view) d->view->dialogChanged();
}

// Follows parent links to the root; createDialog sets a parent only for Child dialogs.
Dialog* topLevel(Dialog* d) {
    while (d && d->parent) d = d->parent;
    return d;
}

}  // namespace

// A horizontal unit is a quarter of the average character width, a vertical one an eighth of its
// height, truncated: 200 units wide gives 200 * 6 / 4 = 300 pixels, 100 high gives 1300 / 8 = 162.
int unitsToPixelsX(int units) { return units * kBaseX / 4; }
int unitsToPixelsY(int units) { return units * kBaseY / 8; }

// Builds the model from the template, gives it a view, links it under its parent, and only then
// sends Init with parameter, so the procedure's first calls already reach the view and the parent.
Dialog* createDialog(const DialogTemplate& t, Dialog* parent, DialogProcedure procedure, void* parameter) {
    // A Child needs a parent to hang under; other kinds drop any parent given.
    if (t.kind == DialogKind::Child && !parent) {
        errorCode = kErrorNoParentWindow;
        return nullptr;
    }
    auto* d = new Dialog;
    d->source = &t;
    d->kind = t.kind;
    d->parent = t.kind == DialogKind::Child ? parent : nullptr;
    d->procedure = procedure;
    d->title = t.caption ? t.caption : "";
    d->rect = {0, 0, unitsToPixelsX(t.width), unitsToPixelsY(t.height)};
    for (int i = 0; i < t.controlCount; ++i) {
        const ControlTemplate& ct = t.controls[i];
        Control c;
        c.id = ct.id;
        c.kind = ct.kind;
        c.style = ct.style;
        c.text = ct.text ? ct.text : "";
        // Controls styled kHidden start invisible; all others start visible.
        c.visible = !(ct.style & kHidden);
        c.rect = {unitsToPixelsX(ct.x), unitsToPixelsY(ct.y), unitsToPixelsX(ct.width), unitsToPixelsY(ct.height)};
        d->controls.push_back(c);
    }
    // Headless dialogs get no view at all and work only in memory.
    if (!headless) {
        // Child dialogs are drawn where their parent is.
        bool drawn = d->parent ? d->parent->view != nullptr : true;
        if (drawn) d->view = createDrawnView(d);
        // Only a top-level dialog without a view is a failure; a child whose parent has no view,
        // or whose view could not be made, goes on without one.
        if (!d->view && !d->parent) {
            errorCode = kErrorNoDisplay;
            tellNoDisplay();
            // Deleted before Init, so the procedure never sees a dialog that failed.
            delete d;
            return nullptr;
        }
    }
    // Linked before Init, so a parent destroyed from inside the child's Init handler takes the
    // child with it.
    if (d->parent) d->parent->children.push_back(d);
    DialogMessage init;
    init.kind = DialogMessageKind::Init;
    init.parameter = parameter;
    sendDialogMessage(d, init);
    return d;
}

// The destroying flag stops a second entry, from the procedure's Destroy handler or from a child
// reaching back. Destroy is sent while children and view still exist; then children go, the dialog
// leaves its parent's list, and the view is dropped before the delete.
void destroyDialog(Dialog* d) {
    if (!d || d->destroying) return;
    d->destroying = true;
    DialogMessage m;
    m.kind = DialogMessageKind::Destroy;
    sendDialogMessage(d, m);
    // Children the procedure left alive go with their parent.
    while (!d->children.empty()) destroyDialog(d->children.back());
    if (d->parent) {
        auto& siblings = d->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), d), siblings.end());
    }
    d->view.reset();
    delete d;
}

uint32_t dialogErrorCode() { return errorCode; }

// The procedure's return value is the answer; no dialog or no procedure gives false.
bool sendDialogMessage(Dialog* d, const DialogMessage& message) {
    if (!d || !d->procedure) return false;
    return d->procedure(d, message);
}

bool sendCommand(Dialog* d, int control, Notification notification) {
    DialogMessage m;
    m.kind = DialogMessageKind::Command;
    m.control = control;
    m.notification = notification;
    return sendDialogMessage(d, m);
}

void setDialogData(Dialog* d, void* data) {
    if (d) d->data = data;
}
void* dialogData(const Dialog* d) { return d ? d->data : nullptr; }

Rect dialogRect(const Dialog* d) { return d ? d->rect : Rect{}; }

void moveDialog(Dialog* d, const Rect& rect) {
    if (!d) return;
    d->rect = rect;
    // Counted so that dialogMoveCount can tell how many times moveDialog was called.
    ++d->moves;
    dialogChanged(d);
}

int dialogMoveCount(const Dialog* d) { return d ? d->moves : 0; }

void showDialog(Dialog* d, bool show) {
    if (!d) return;
    d->visible = show;
    dialogChanged(d);
}
bool dialogVisible(const Dialog* d) { return d && d->visible; }

void setDialogTitle(Dialog* d, const char* title) {
    if (!d) return;
    d->title = title ? title : "";
    dialogChanged(d);
}
std::string dialogTitle(const Dialog* d) { return d ? d->title : std::string(); }

bool hasControl(const Dialog* d, int id) { return find(d, id) != nullptr; }

void setControlText(Dialog* d, int id, const char* text) {
    Control* c = find(d, id);
    if (!c) return;
    c->text = text ? text : "";
    changed(d, *c);
}

std::string controlText(const Dialog* d, int id) {
    const Control* c = find(d, id);
    return c ? c->text : std::string();
}

void setChecked(Dialog* d, int id, bool checked) {
    Control* c = find(d, id);
    if (!c) return;
    c->checked = checked;
    changed(d, *c);
}
bool isChecked(const Dialog* d, int id) {
    const Control* c = find(d, id);
    return c && c->checked;
}

void showControl(Dialog* d, int id, bool show) {
    Control* c = find(d, id);
    if (!c) return;
    c->visible = show;
    changed(d, *c);
}
bool controlVisible(const Dialog* d, int id) {
    const Control* c = find(d, id);
    return c && c->visible;
}

void moveControl(Dialog* d, int id, const Rect& rect) {
    Control* c = find(d, id);
    if (!c) return;
    c->rect = rect;
    changed(d, *c);
}
Rect controlRect(const Dialog* d, int id) {
    const Control* c = find(d, id);
    return c ? c->rect : Rect{};
}

void setFocus(Dialog* d, int id) {
    Control* c = find(d, id);
    if (!c) return;
    d->focus = id;
    if (d->view) d->view->focused(*c);
}
int focusedControl(const Dialog* d) { return d ? d->focus : kNoId; }

void comboAdd(Dialog* d, int id, const char* text) {
    Control* c = find(d, id);
    if (!c) return;
    c->items.push_back(text ? text : "");
    if (d->view) d->view->itemsChanged(*c);
}
int comboCount(const Dialog* d, int id) {
    const Control* c = find(d, id);
    return c ? int(c->items.size()) : 0;
}
std::string comboItem(const Dialog* d, int id, int index) {
    const Control* c = find(d, id);
    if (!c || index < 0 || index >= int(c->items.size())) return {};
    return c->items[size_t(index)];
}
void comboSelect(Dialog* d, int id, int index) {
    Control* c = find(d, id);
    if (!c) return;
    // An index outside the items clears the selection to -1 rather than keeping the old one.
    c->selection = index >= 0 && index < int(c->items.size()) ? index : -1;
    changed(d, *c);
}
int comboSelection(const Dialog* d, int id) {
    const Control* c = find(d, id);
    return c ? c->selection : -1;
}

// The index is clamped to 0 through the item count, and the selection keeps pointing at the same
// tab: with tabs A, B and B selected (1), inserting at 0 makes it 2. The first tab added to an
// empty control becomes selected.
void tabInsert(Dialog* d, int id, int index, const char* text) {
    Control* c = find(d, id);
    if (!c) return;
    size_t at = std::min(size_t(std::max(index, 0)), c->items.size());
    c->items.insert(c->items.begin() + long(at), text ? text : "");
    if (c->selection < 0) c->selection = 0;  // the first tab shows itself
    else if (int(at) <= c->selection) ++c->selection;
    if (d->view) d->view->itemsChanged(*c);
}
// Tabs keep their labels and selection in the same items and selection fields as combo boxes.
int tabCount(const Dialog* d, int id) { return comboCount(d, id); }
std::string tabItem(const Dialog* d, int id, int index) { return comboItem(d, id, index); }
void tabSelect(Dialog* d, int id, int index) { comboSelect(d, id, index); }
int tabSelection(const Dialog* d, int id) { return comboSelection(d, id); }

// The view's own measurement wins; without it the fixed strip and frame are taken off: rect {10,
// 20, 200, 150} gives {13, 46, 194, 121}, with width and height never below 0.
Rect tabDisplayArea(const Dialog* d, int id) {
    const Control* c = find(d, id);
    if (!c) return {};
    Rect area;
    if (d->view && d->view->tabDisplayArea(*c, area)) return area;
    Rect r = c->rect;
    return {r.x + kTabFrame, r.y + kTabStrip, std::max(0, r.width - 2 * kTabFrame),
            std::max(0, r.height - kTabStrip - kTabFrame)};
}

void scrollToLine(Dialog* d, int id, int line) {
    Control* c = find(d, id);
    if (!c) return;
    int lines = 1 + int(std::count(c->text.begin(), c->text.end(), '\n'));
    c->topLine = std::clamp(line, 0, lines - 1);
    if (d->view) d->view->scrolled(*c);
}
int scrolledLine(const Dialog* d, int id) {
    const Control* c = find(d, id);
    return c ? c->topLine : 0;
}

Font* createFont(int height, int width, int weight, const char* face) {
    auto* f = new Font;
    f->description.set = true;
    f->description.height = height;
    f->description.width = width;
    // A weight of 0 or below becomes 400.
    f->description.weight = weight > 0 ? weight : 400;
    f->description.face = face ? face : "";
    return f;
}
void deleteFont(Font* font) { delete font; }

void setControlFont(Dialog* d, int id, const Font* font) {
    Control* c = find(d, id);
    if (!c) return;
    // A null font puts back a default-constructed spec.
    c->font = font ? font->description : FontSpec{};
    changed(d, *c);
}
std::string controlFontFace(const Dialog* d, int id) {
    const Control* c = find(d, id);
    return c ? c->font.face : std::string();
}
int controlFontWeight(const Dialog* d, int id) {
    const Control* c = find(d, id);
    // A control whose font spec is not marked set reports weight 0.
    return c && c->font.set ? c->font.weight : 0;
}

// Acts as the user: an auto check box flips before Clicked is sent, so the procedure reads the new
// state.
void userClick(Dialog* d, int id) {
    Control* c = find(d, id);
    if (!c) return;
    if (c->kind == ControlKind::AutoCheckBox) {
        c->checked = !c->checked;
        changed(d, *c);
    }
    sendCommand(d, id, Notification::Clicked);
}

void userChoose(Dialog* d, int id, int index) {
    Control* c = find(d, id);
    // An index outside the items is ignored and sends nothing.
    if (!c || index < 0 || index >= int(c->items.size())) return;
    c->selection = index;
    changed(d, *c);
    sendCommand(d, id, Notification::SelectionChange);
}

void userType(Dialog* d, int id, const char* text) {
    Control* c = find(d, id);
    // A read-only control takes no typing and sends no Update.
    if (!c || (c->style & kReadOnly)) return;
    c->text = text ? text : "";
    changed(d, *c);
    sendCommand(d, id, Notification::Update);
}

// Choosing the tab already selected sends nothing. TabSelChanging goes out first and a true answer
// vetoes; the control is looked up again afterwards because the procedure may have changed the
// dialog's controls meanwhile. TabSelChange reuses the same message.
void userSelectTab(Dialog* d, int id, int index) {
    Control* c = find(d, id);
    if (!c || index < 0 || index >= int(c->items.size()) || index == c->selection) return;
    DialogMessage m;
    m.kind = DialogMessageKind::Notify;
    m.control = id;
    m.notification = Notification::TabSelChanging;
    if (sendDialogMessage(d, m)) return;  // the procedure refused the change
    c = find(d, id);
    if (!c) return;
    c->selection = index;
    changed(d, *c);
    m.notification = Notification::TabSelChange;
    sendDialogMessage(d, m);
}

// Keys and closing go to the top-level dialog's procedure, whichever child they came from.
void userKey(Dialog* d, Key key) {
    d = topLevel(d);
    if (!d) return;
    DialogMessage m;
    m.kind = DialogMessageKind::KeyDown;
    m.key = key;
    sendDialogMessage(d, m);
}

void userClose(Dialog* d) {
    d = topLevel(d);
    if (!d) return;
    DialogMessage m;
    m.kind = DialogMessageKind::Close;
    sendDialogMessage(d, m);
}

void showDialogStep(Dialog* d, double untilSeconds) {
    if (d && d->view) d->view->showStep(untilSeconds);
}

bool pumpDialogEvent() {
    if (!headless) return pumpDrawnEvent();
    if (!simulatedUser) return false;
    // A copy, so the callable stays alive if it calls useHeadlessDialogs or useDrawnDialogs while
    // running; every call with a user set returns true.
    auto user = simulatedUser;  // the user may replace itself
    user();
    return true;
}

// createDialog reads the mode when a dialog is made, so dialogs already made keep the views they
// have.
void useHeadlessDialogs(std::function<void()> user) {
    headless = true;
    simulatedUser = std::move(user);
}

void useDrawnDialogs() {
    headless = false;
    simulatedUser = nullptr;
}

}  // namespace platform
