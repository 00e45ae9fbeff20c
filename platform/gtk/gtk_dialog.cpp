// Draws the dialogs of platform/dialog.h with GTK 3.
//
// A top-level dialog is a GtkWindow holding a GtkLayout, so that widgets sit
// at the template's pixel positions and the window can be narrower than its
// content (the folded log panel). A child dialog is a GtkFixed placed in its
// parent's layout, above the widgets made before it, as a page lies over the
// tab control. Widgets show the model's state; signals from the user go back
// through the user* calls. `updating` keeps the model's own changes from
// being reported back as the user's.
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <map>

#include "platform/dialog_view.h"
#include "platform/window.h"

namespace platform {

namespace {

// ensureGtk probes GTK once; later calls return that first answer, even a failed one. gtkReady
// also gates pumpDrawnEvent, so no GTK main context is iterated unless GTK initialised.
bool gtkTried = false, gtkReady = false;

// The border on each side of a framed dialog, inside its outer width.
constexpr int kFrameWidth = 3;

// Installed screen-wide but matched only under the "quillon-dialog" class, which build puts on
// each top-level window; child dialogs and their widgets sit inside such a window and get it too.
// It removes padding and minimum sizes so widgets fit the template's small pixel rectangles.
const char* kDialogCss =
    ".quillon-dialog, .quillon-dialog * { font-family: Sans; font-size: 8pt; }"
    ".quillon-dialog button { padding: 0px 4px; min-height: 0px; min-width: 0px; }"
    ".quillon-dialog entry { padding: 0px 3px; min-height: 0px; min-width: 0px; }"
    ".quillon-dialog notebook tab { padding: 2px 8px; min-height: 0px; }"
    ".quillon-dialog checkbutton { padding: 0px; }"
    // A narrow list box ("32bits") keeps its text whole beside a small arrow.
    ".quillon-dialog combobox button { padding: 0px 2px 0px 4px; }"
    ".quillon-dialog combobox arrow { min-width: 10px; min-height: 10px; }";

// Creates the GTK state only on the first call; each later call returns the cached result.
bool ensureGtk() {
    if (gtkTried) return gtkReady;
    gtkTried = true;
    // Nothing named to open: GTK would only print its attempts.
    bool named = false;
    // named turns true when any of the three variables is set and non-empty; if none is,
    // gtk_init_check below is skipped by the && short-circuit.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "GDK_BACKEND"}) {
        const char* value = std::getenv(name);
        named = named || (value && *value);
    }
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // With no GDK_BACKEND and no Wayland display named (say only DISPLAY=":0"), GDK is limited to
    // X11 so it does not try Wayland at all.
    if (!std::getenv("GDK_BACKEND") && (!wayland || !*wayland)) gdk_set_allowed_backends("x11");
    gtkReady = named && gtk_init_check(nullptr, nullptr);
    if (gtkReady) {
        // The screen keeps its own reference to the provider once added, so dropping ours right
        // after leaves the style in force for the process.
        GtkCssProvider* css = gtk_css_provider_new();
        gtk_css_provider_load_from_data(css, kDialogCss, -1, nullptr);
        gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        g_object_unref(css);
    }
    return gtkReady;
}

// "&Start" -> "_Start"; a literal underscore doubles.
std::string mnemonic(const std::string& text) {
    // Converts the Win32-style '&' marker to GTK's '_'. For example, "&&Save_&As" becomes
    // "&Save__As" with 'A' as the mnemonic. A lone '&' at the very end becomes '_'.
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char ch = text[i];
        if (ch == '&' && i + 1 < text.size() && text[i + 1] == '&') {
            out += '&';
            ++i;
        } else if (ch == '&') {
            out += '_';
        } else if (ch == '_') {
            out += "__";
        } else {
            out += ch;
        }
    }
    return out;
}

// Edits hold CR LF line ends; GTK wants LF alone.
std::string withoutCarriageReturns(const std::string& text) {
    // For example, "a\r\nb" is shown as "a\nb". applyState compares this stripped form with the
    // buffer, so the model's CR LF text does not force a rewrite each time.
    std::string out;
    out.reserve(text.size());
    for (char ch : text)
        if (ch != '\r') out += ch;
    return out;
}

class GtkView;

// Per-control GTK state. outer is the scrolled window and inner the text view for a multi-line
// edit; for every other kind both point at the same widget. buffer is set only for multi-line
// edits. font is this widget's own CSS provider or null. pendingUpdate is the idle source id of a
// queued edit update, 0 when none.
struct Widget {
    GtkView* view = nullptr;
    int id = kNoId;
    GtkWidget* outer = nullptr;  // what is placed and shown
    GtkWidget* inner = nullptr;  // what takes focus and signals
    GtkTextBuffer* buffer = nullptr;
    GtkCssProvider* font = nullptr;
    guint pendingUpdate = 0;
};

// One per drawn dialog. It mirrors the model's controls as widgets and turns the user's signals
// back into user* calls on the model.
class GtkView : public DialogView {
public:
    explicit GtkView(Dialog* dialog) : dialog_(dialog) {}
    ~GtkView() override;

    bool build();
    void controlChanged(const Control& c) override;
    void itemsChanged(const Control& c) override;
    void scrolled(const Control& c) override;
    void focused(const Control& c) override;
    void dialogChanged() override;
    void showStep(double untilSeconds) override;

    Dialog* dialog() const { return dialog_; }
    bool updating() const { return updating_; }
    GtkWidget* canvas() const { return canvas_; }
    void placeChild(GtkWidget* child, const Rect& r, bool visible);

private:
    Widget* widgetFor(const Control& c);
    void makeControl(size_t index);
    void applyFont(Widget& w, const FontSpec& font);
    void applyState(Widget& w, const Control& c);
    void put(GtkWidget* w, int x, int y);
    void moveWidget(GtkWidget* w, int x, int y);

    Dialog* dialog_;
    GtkWidget* window_ = nullptr;  // top-level only
    GtkWidget* canvas_ = nullptr;  // GtkLayout (top-level) or GtkFixed (child)
    // Index i here is the control at index i of dialog_->controls; widgetFor depends on that
    // pairing.
    std::vector<std::unique_ptr<Widget>> widgets_;  // one per control, same order
    // True while the view itself changes widgets; the signal handlers that check updating() drop
    // what GTK emits meanwhile, so the model's own changes are not echoed back as user actions.
    bool updating_ = false;
    // The rectangle last applied to the window or canvas; dialogChanged moves a top-level window
    // only when its position differs from this.
    Rect shownRect_;
};

// Widgets keep the control's id, not a pointer, and look the control up by id on each signal. The
// first control with that id wins; the result is null when none matches.
Control* controlOf(Widget* w) {
    for (Control& c : w->view->dialog()->controls)
        if (c.id == w->id) return &c;
    return nullptr;
}

void onClicked(GtkButton*, gpointer data) {
    auto* w = static_cast<Widget*>(data);
    if (w->view->updating()) return;
    userClick(w->view->dialog(), w->id);
}

// GTK flips a check button before "toggled" reaches this handler. A plain CheckBox is put back to
// the model's value, with this widget's handlers blocked so the reset does not re-enter here, and
// only the click is reported. An AutoCheckBox stays as GTK flipped it, and userClick toggles the
// model to match.
void onToggled(GtkToggleButton* button, gpointer data) {
    auto* w = static_cast<Widget*>(data);
    if (w->view->updating()) return;
    Control* c = controlOf(w);
    if (!c) return;
    if (c->kind == ControlKind::CheckBox) {
        // The program ticks this kind: put the box back as the model has it.
        g_signal_handlers_block_matched(button, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, data);
        gtk_toggle_button_set_active(button, c->checked);
        g_signal_handlers_unblock_matched(button, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, data);
    }
    userClick(w->view->dialog(), w->id);
}

// gtk_combo_box_get_active gives -1 when the user types into an editable field instead of picking
// from the list, so typing sends no SelectionChange.
void onComboChanged(GtkComboBox* combo, gpointer data) {
    auto* w = static_cast<Widget*>(data);
    if (w->view->updating()) return;
    int active = gtk_combo_box_get_active(combo);
    if (active >= 0) userChoose(w->view->dialog(), w->id, active);  // typed text is not a selection
}

// The buffer may not change under its own "changed" handler: the edit's
// update goes out from an idle call instead.
gboolean sendEditUpdate(gpointer data) {
    // Runs once from the idle queue. It clears pendingUpdate first, so any later change queues a
    // fresh update. The text is reported only when it differs from the model's text. Returning
    // G_SOURCE_REMOVE keeps this a one-shot call.
    auto* w = static_cast<Widget*>(data);
    w->pendingUpdate = 0;
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(w->buffer, &start, &end);
    gchar* text = gtk_text_buffer_get_text(w->buffer, &start, &end, FALSE);
    std::string copy = text ? text : "";
    g_free(text);
    Control* c = controlOf(w);
    if (c && c->text != copy) userType(w->view->dialog(), w->id, copy.c_str());
    return G_SOURCE_REMOVE;
}

// A burst of buffer changes before the next idle pass collapses into a single update, because a
// second one is not queued while one is pending.
void onBufferChanged(GtkTextBuffer*, gpointer data) {
    auto* w = static_cast<Widget*>(data);
    if (w->view->updating() || w->pendingUpdate) return;
    w->pendingUpdate = g_idle_add(sendEditUpdate, w);
}

// A single-line entry reports its whole text at once on every change; unlike the text buffer, it
// needs no deferral.
void onEntryChanged(GtkEditable* editable, gpointer data) {
    auto* w = static_cast<Widget*>(data);
    if (w->view->updating()) return;
    gchar* text = gtk_editable_get_chars(editable, 0, -1);
    std::string copy = text ? text : "";
    g_free(text);
    userType(w->view->dialog(), w->id, copy.c_str());
}

// The notebook's page number is used as the tab index; itemsChanged appends exactly one page per
// tab title, in order.
void onSwitchPage(GtkNotebook*, GtkWidget*, guint page, gpointer data) {
    auto* w = static_cast<Widget*>(data);
    if (w->view->updating()) return;
    userSelectTab(w->view->dialog(), w->id, int(page));
}

// Connected on the top-level window only, so it sees keys before the focused widget does.
// Returning TRUE stops GTK from passing Escape on, so no widget ever acts on it.
gboolean onKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
    auto* view = static_cast<GtkView*>(data);
    if (event->keyval == GDK_KEY_Escape) {
        userKey(view->dialog(), Key::Escape);
        return TRUE;  // Escape is the dialog's, never a widget's
    }
    return FALSE;  // Tab, Enter, arrows: the widgets' own handling
}

// Returning TRUE stops GTK's default handling, which would destroy the window. Closing only sends
// Close through userClose.
gboolean onDelete(GtkWidget*, GdkEvent*, gpointer data) {
    userClose(static_cast<GtkView*>(data)->dialog());
    return TRUE;  // the procedure decides; the window stays until destroyed
}

// Once the window is mapped, it gives the window the keyboard and then reapplies the model's
// focused control (d->focus) to its widget. Returning FALSE lets other map handlers run.
gboolean onMap(GtkWidget* window, GdkEvent*, gpointer data) {
    auto* view = static_cast<GtkView*>(data);
    // Without a window manager nobody gives the new window the keyboard.
    if (GdkWindow* gdk = gtk_widget_get_window(window)) gdk_window_focus(gdk, GDK_CURRENT_TIME);
    Dialog* d = view->dialog();
    for (const Control& c : d->controls)
        if (c.id == d->focus) view->focused(c);
    return FALSE;
}

// Queued edit updates are cancelled so sendEditUpdate never runs on a freed Widget. Each font
// provider is removed from the screen, because it was added screen-wide by widget name. The
// window's handlers carrying this view are disconnected before the window is destroyed, so none of
// them runs on a view being torn down.
GtkView::~GtkView() {
    for (auto& w : widgets_) {
        if (w->pendingUpdate) g_source_remove(w->pendingUpdate);
        if (w->font) {
            gtk_style_context_remove_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(w->font));
            g_object_unref(w->font);
        }
    }
    if (window_) {
        g_signal_handlers_disconnect_matched(window_, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
        gtk_widget_destroy(window_);
        // Nothing may pump GTK after the dialog (a run follows): the window
        // must leave the screen now, not at the next setup.
        gdk_display_flush(gdk_display_get_default());
    } else if (canvas_) {
        gtk_widget_destroy(canvas_);
    }
}

// Returns false for a child whose parent has no GtkView (headless or undrawn), and createDrawnView
// then yields null. Neither the child canvas nor the top-level window is shown here; dialogChanged
// shows them once the model's dialog becomes visible. Controls are made in model order, so
// widgets_ stays parallel to controls.
bool GtkView::build() {
    Dialog* d = dialog_;
    if (d->parent) {
        auto* parentView = dynamic_cast<GtkView*>(d->parent->view.get());
        if (!parentView) return false;
        canvas_ = gtk_fixed_new();
        gtk_widget_set_size_request(canvas_, d->rect.width, d->rect.height);
        parentView->placeChild(canvas_, d->rect, false);
        shownRect_ = d->rect;
    } else {
        window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_style_context_add_class(gtk_widget_get_style_context(window_), "quillon-dialog");
        gtk_window_set_title(GTK_WINDOW(window_), d->title.c_str());
        gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
        gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
        gtk_window_set_type_hint(GTK_WINDOW(window_), GDK_WINDOW_TYPE_HINT_DIALOG);
        canvas_ = gtk_layout_new(nullptr, nullptr);
        gtk_widget_set_size_request(canvas_, d->rect.width, d->rect.height);
        gtk_container_add(GTK_CONTAINER(window_), canvas_);
        gtk_widget_show(canvas_);
        g_signal_connect(window_, "key-press-event", G_CALLBACK(onKeyPress), this);
        g_signal_connect(window_, "delete-event", G_CALLBACK(onDelete), this);
        g_signal_connect(window_, "map-event", G_CALLBACK(onMap), this);
        shownRect_ = d->rect;
    }
    for (size_t i = 0; i < d->controls.size(); ++i) makeControl(i);
    return true;
}

// The canvas is a GtkLayout for a top-level dialog and a GtkFixed for a child; put and moveWidget
// pick the matching call.
void GtkView::put(GtkWidget* w, int x, int y) {
    if (GTK_IS_LAYOUT(canvas_)) gtk_layout_put(GTK_LAYOUT(canvas_), w, x, y);
    else gtk_fixed_put(GTK_FIXED(canvas_), w, x, y);
}

void GtkView::moveWidget(GtkWidget* w, int x, int y) {
    if (GTK_IS_LAYOUT(canvas_)) gtk_layout_move(GTK_LAYOUT(canvas_), w, x, y);
    else gtk_fixed_move(GTK_FIXED(canvas_), w, x, y);
}

// Called by a child dialog's build on its parent's view. It sets the child's starting visibility
// directly, without going through applyState.
void GtkView::placeChild(GtkWidget* child, const Rect& r, bool visible) {
    put(child, r.x, r.y);
    gtk_widget_set_visible(child, visible);
}

// The widget is pushed into widgets_ before itemsChanged and applyState run, since both find it
// through widgetFor's index. For tabs, itemsChanged creates the pages first so that applyState can
// then select one.
void GtkView::makeControl(size_t index) {
    const Control& c = dialog_->controls[index];
    auto w = std::make_unique<Widget>();
    w->view = this;
    w->id = c.id;
    Widget* wp = w.get();
    switch (c.kind) {
        case ControlKind::PushButton:
            w->inner = w->outer = gtk_button_new_with_mnemonic(mnemonic(c.text).c_str());
            g_signal_connect(w->inner, "clicked", G_CALLBACK(onClicked), wp);
            break;
        case ControlKind::CheckBox:
        case ControlKind::AutoCheckBox:
            w->inner = w->outer = gtk_check_button_new_with_mnemonic(mnemonic(c.text).c_str());
            g_signal_connect(w->inner, "toggled", G_CALLBACK(onToggled), wp);
            break;
        case ControlKind::Edit:
            if (c.style & kMultiLine) {
                w->outer = gtk_scrolled_window_new(nullptr, nullptr);
                gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(w->outer), GTK_POLICY_AUTOMATIC,
                                               (c.style & kVerticalScroll) ? GTK_POLICY_ALWAYS
                                                                           : GTK_POLICY_AUTOMATIC);
                gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(w->outer), GTK_SHADOW_IN);
                w->inner = gtk_text_view_new();
                w->buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(w->inner));
                gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(w->inner), GTK_WRAP_NONE);
                gtk_text_view_set_editable(GTK_TEXT_VIEW(w->inner), !(c.style & kReadOnly));
                gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(w->inner), !(c.style & kReadOnly));
                gtk_container_add(GTK_CONTAINER(w->outer), w->inner);
                gtk_widget_show(w->inner);
                g_signal_connect(w->buffer, "changed", G_CALLBACK(onBufferChanged), wp);
            } else {
                w->inner = w->outer = gtk_entry_new();
                // A width of one character drops the entry's default natural width, so the size
                // request below can make it as narrow as the template asks.
                gtk_entry_set_width_chars(GTK_ENTRY(w->inner), 1);
                gtk_editable_set_editable(GTK_EDITABLE(w->inner), !(c.style & kReadOnly));
                g_signal_connect(w->inner, "changed", G_CALLBACK(onEntryChanged), wp);
            }
            break;
        case ControlKind::ComboBox:
            if (c.style & kEditableField) {
                w->outer = gtk_combo_box_text_new_with_entry();
                GtkWidget* entry = gtk_bin_get_child(GTK_BIN(w->outer));
                gtk_entry_set_width_chars(GTK_ENTRY(entry), 1);
            } else {
                w->outer = gtk_combo_box_text_new();
            }
            w->inner = w->outer;
            g_signal_connect(w->inner, "changed", G_CALLBACK(onComboChanged), wp);
            break;
        case ControlKind::Label:
            w->inner = w->outer = gtk_label_new(c.text.c_str());
            if (c.style & kCentred) {
                gtk_label_set_xalign(GTK_LABEL(w->inner), 0.5f);
                gtk_label_set_yalign(GTK_LABEL(w->inner), 0.5f);
            }
            break;
        case ControlKind::Tabs:
            w->inner = w->outer = gtk_notebook_new();
            gtk_notebook_set_scrollable(GTK_NOTEBOOK(w->inner), TRUE);
            g_signal_connect(w->inner, "switch-page", G_CALLBACK(onSwitchPage), wp);
            break;
    }
    // Edits can always take focus, whether or not they have kTabStop; labels never can, even with
    // kTabStop set.
    gtk_widget_set_can_focus(w->inner, (c.style & kTabStop) || c.kind == ControlKind::Edit);
    if (c.kind == ControlKind::Label) gtk_widget_set_can_focus(w->inner, FALSE);
    // A combo box is as tall as its field; the template's height is its list's.
    int height = c.kind == ControlKind::ComboBox ? -1 : c.rect.height;
    gtk_widget_set_size_request(w->outer, c.rect.width, height);
    // The name is unique per Widget pointer and id; applyFont uses it as the CSS id selector, so a
    // font reaches only this widget and its descendants.
    gchar* name = g_strdup_printf("quillon-%p-%d", static_cast<void*>(wp), c.id);
    gtk_widget_set_name(w->outer, name);
    g_free(name);
    put(w->outer, c.rect.x, c.rect.y);
    widgets_.push_back(std::move(w));
    if (c.kind == ControlKind::Tabs) itemsChanged(c);
    applyState(*wp, c);
}

// c must be an element of dialog_->controls; its index there is its offset from data(), e.g. the
// third control gives 2. The result is null while that index has no widget yet.
Widget* GtkView::widgetFor(const Control& c) {
    size_t index = size_t(&c - dialog_->controls.data());
    return index < widgets_.size() ? widgets_[index].get() : nullptr;
}

// Replaces any earlier provider; with font.set false the widget only goes back to the dialog CSS.
// A negative height is used as its magnitude. For example, height -12, weight 700 and an empty
// face give "font-family: "Sans"; font-weight: 700; font-size: 12px;". A size of 0 comments out
// font-size, so only face and weight apply. The +1 priority ranks it above kDialogCss.
void GtkView::applyFont(Widget& w, const FontSpec& font) {
    GdkScreen* screen = gdk_screen_get_default();
    if (w.font) {
        gtk_style_context_remove_provider_for_screen(screen, GTK_STYLE_PROVIDER(w.font));
        g_object_unref(w.font);
        w.font = nullptr;
    }
    if (!font.set) return;
    const char* name = gtk_widget_get_name(w.outer);
    std::string family = font.face.empty() ? "Sans" : font.face;
    int size = font.height < 0 ? -font.height : font.height;
    gchar* css = g_strdup_printf("#%s, #%s * { font-family: \"%s\"; font-weight: %d; %s%d%s }", name, name,
                                 family.c_str(), font.weight, size > 0 ? "font-size: " : "/* ", size,
                                 size > 0 ? "px;" : " */");
    w.font = gtk_css_provider_new();
    gtk_css_provider_load_from_data(w.font, css, -1, nullptr);
    g_free(css);
    gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(w.font),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
}

// Pushes the model's whole state for one control into its widget, with updating_ set throughout so
// the resulting signals are not reported.
void GtkView::applyState(Widget& w, const Control& c) {
    updating_ = true;
    switch (c.kind) {
        case ControlKind::PushButton:
            gtk_button_set_label(GTK_BUTTON(w.inner), mnemonic(c.text).c_str());
            break;
        case ControlKind::CheckBox:
        case ControlKind::AutoCheckBox:
            gtk_button_set_label(GTK_BUTTON(w.inner), mnemonic(c.text).c_str());
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w.inner), c.checked);
            break;
        case ControlKind::Edit:
            if (w.buffer) {
                std::string shown = withoutCarriageReturns(c.text);
                GtkTextIter start, end;
                gtk_text_buffer_get_bounds(w.buffer, &start, &end);
                gchar* now = gtk_text_buffer_get_text(w.buffer, &start, &end, FALSE);
                // The text is replaced only when it differs from what the buffer already shows, so
                // an unchanged edit is left alone.
                if (!now || shown != now) gtk_text_buffer_set_text(w.buffer, shown.c_str(), -1);
                g_free(now);
            } else {
                std::string now = gtk_entry_get_text(GTK_ENTRY(w.inner));
                if (now != c.text) gtk_entry_set_text(GTK_ENTRY(w.inner), c.text.c_str());
            }
            break;
        case ControlKind::ComboBox:
            // A selection of -1 clears the combo box's active item.
            if (gtk_combo_box_get_active(GTK_COMBO_BOX(w.inner)) != c.selection)
                gtk_combo_box_set_active(GTK_COMBO_BOX(w.inner), c.selection);
            break;
        case ControlKind::Label:
            gtk_label_set_text(GTK_LABEL(w.inner), c.text.c_str());
            break;
        case ControlKind::Tabs:
            // A tab selection of -1 leaves the notebook on whatever page it shows.
            if (c.selection >= 0 && gtk_notebook_get_current_page(GTK_NOTEBOOK(w.inner)) != c.selection)
                gtk_notebook_set_current_page(GTK_NOTEBOOK(w.inner), c.selection);
            break;
    }
    // Size, position, visibility and font are applied on every call, whatever changed; the combo
    // box again gets its natural height.
    int height = c.kind == ControlKind::ComboBox ? -1 : c.rect.height;
    gtk_widget_set_size_request(w.outer, c.rect.width, height);
    moveWidget(w.outer, c.rect.x, c.rect.y);
    gtk_widget_set_visible(w.outer, c.visible);
    applyFont(w, c.font);
    updating_ = false;
}

void GtkView::controlChanged(const Control& c) {
    if (Widget* w = widgetFor(c)) applyState(*w, c);
}

// Rebuilds every item from the model. gtk_combo_box_text_remove_all drops the active item, so
// applyState runs afterwards to select again. The removals and appends happen with updating_ set,
// so their signals go unreported.
void GtkView::itemsChanged(const Control& c) {
    Widget* w = widgetFor(c);
    if (!w) return;
    updating_ = true;
    if (c.kind == ControlKind::ComboBox) {
        gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(w->inner));
        for (const std::string& item : c.items)
            gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(w->inner), item.c_str());
    } else if (c.kind == ControlKind::Tabs) {
        GtkNotebook* notebook = GTK_NOTEBOOK(w->inner);
        while (gtk_notebook_get_n_pages(notebook) > 0) gtk_notebook_remove_page(notebook, -1);
        for (const std::string& item : c.items) {
            // The pages are dialogs of their own, laid over the notebook.
            GtkWidget* empty = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
            gtk_widget_show(empty);
            GtkWidget* label = gtk_label_new_with_mnemonic(mnemonic(item).c_str());
            gtk_notebook_append_page(notebook, empty, label);
        }
    }
    updating_ = false;
    applyState(*w, c);
}

// Only multi-line edits have a buffer; other controls ignore scrolling. A single named mark is
// created once and moved on later calls, then the view scrolls to bring that line on screen.
void GtkView::scrolled(const Control& c) {
    Widget* w = widgetFor(c);
    if (!w || !w->buffer) return;
    GtkTextIter line;
    gtk_text_buffer_get_iter_at_line(w->buffer, &line, c.topLine);
    GtkTextMark* mark = gtk_text_buffer_get_mark(w->buffer, "quillon-scroll");
    if (!mark) mark = gtk_text_buffer_create_mark(w->buffer, "quillon-scroll", &line, TRUE);
    else gtk_text_buffer_move_mark(w->buffer, mark, &line);
    gtk_text_view_scroll_to_mark(GTK_TEXT_VIEW(w->inner), mark, 0.0, FALSE, 0.0, 0.0);
}

// For an editable combo box, focus goes to its entry child so that typing lands in the field.
void GtkView::focused(const Control& c) {
    Widget* w = widgetFor(c);
    if (!w) return;
    GtkWidget* target = w->inner;
    if (GTK_IS_COMBO_BOX(target) && gtk_combo_box_get_has_entry(GTK_COMBO_BOX(target)))
        target = gtk_bin_get_child(GTK_BIN(target));
    gtk_widget_grab_focus(target);
}

// Makes the window or canvas match the model's title, rectangle and visibility.
void GtkView::dialogChanged() {
    Dialog* d = dialog_;
    Rect r = d->rect;
    if (window_) {
        gtk_window_set_title(GTK_WINDOW(window_), d->title.c_str());
        // The window follows its content's size (it is not resizable). The
        // dialog's width is its outer width, frame included: what lies
        // beyond the client area (the folded log panel) must not show.
        gtk_widget_set_size_request(canvas_, std::max(1, r.width - 2 * kFrameWidth), r.height);
        if (r.x != shownRect_.x || r.y != shownRect_.y) gtk_window_move(GTK_WINDOW(window_), r.x, r.y);
        shownRect_ = r;
        // A window that becomes visible is also presented, to bring it forward; hiding only
        // happens when the window is currently shown.
        if (d->visible && !gtk_widget_get_visible(window_)) {
            gtk_widget_show(window_);
            gtk_window_present(GTK_WINDOW(window_));
        } else if (!d->visible && gtk_widget_get_visible(window_)) {
            gtk_widget_hide(window_);
        }
    } else if (canvas_) {
        // A child canvas is resized, moved within whichever container holds it, and shown or
        // hidden as the model says.
        gtk_widget_set_size_request(canvas_, r.width, r.height);
        if (GtkWidget* parent = gtk_widget_get_parent(canvas_)) {
            if (GTK_IS_LAYOUT(parent)) gtk_layout_move(GTK_LAYOUT(parent), canvas_, r.x, r.y);
            else if (GTK_IS_FIXED(parent)) gtk_fixed_move(GTK_FIXED(parent), canvas_, r.x, r.y);
        }
        shownRect_ = r;
        gtk_widget_set_visible(canvas_, d->visible);
    }
}

// Does nothing for a child or a hidden window. It drains every pending GTK event, then checks the
// clock, then sleeps 1 ms, and repeats. With updating_ set, the handlers that check it ignore
// clicks and edits for the whole wait; Escape and window closing are not filtered here.
void GtkView::showStep(double untilSeconds) {
    if (!window_ || !gtk_widget_get_visible(window_)) return;
    // GTK resizes and repaints from its main loop; run it, ignoring what
    // the user does, until the step's time is up.
    updating_ = true;
    for (;;) {
        while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
        if (monotonicSeconds() >= untilSeconds) break;
        g_usleep(1000);
    }
    updating_ = false;
}

}  // namespace

// Null when GTK cannot start or build refuses the dialog; the caller then gets a dialog without a
// drawn view.
std::unique_ptr<DialogView> createDrawnView(Dialog* dialog) {
    if (!ensureGtk()) return nullptr;
    auto view = std::make_unique<GtkView>(dialog);
    if (!view->build()) return nullptr;
    return view;
}

// Iterates once without blocking, and only after GTK initialised and an event is pending.
bool pumpDrawnEvent() {
    if (!gtkReady || !g_main_context_pending(nullptr)) return false;
    g_main_context_iteration(nullptr, FALSE);
    return true;
}

namespace {

// Filled in by the box's signal handlers and read by showDrawnBox's loop; it lives on that
// function's stack for as long as the box exists.
struct BoxState {
    bool answered = false;
    bool escaped = false;
};

// Set by any response of the box, including its OK button.
void onBoxResponse(GtkDialog*, gint, gpointer data) { static_cast<BoxState*>(data)->answered = true; }

// Closing the box's window answers it; the box is destroyed by its owner.
gboolean onBoxDelete(GtkWidget*, GdkEvent*, gpointer data) {
    static_cast<BoxState*>(data)->answered = true;
    return TRUE;
}

// Returning FALSE lets GtkDialog's own Escape handling go on, which can also answer the box in the
// same pass; showDrawnBox checks escaped first, so such a pass ends as Escaped.
gboolean onBoxKey(GtkWidget*, GdkEventKey* event, gpointer data) {
    if (event->keyval == GDK_KEY_Escape) static_cast<BoxState*>(data)->escaped = true;
    return FALSE;  // the box's own handling goes on
}

void runPendingEvents() {
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
}

}  // namespace

// Polls every 10 ms rather than running a nested main loop. Each round it drains events, then
// checks Escape, then an answer, then interrupted(), in that order. The box is destroyed before
// BoxState goes out of scope, and the queue is drained again so the window leaves the screen
// before returning.
BoxEnd showDrawnBox(const char* text, const char* caption, bool (*interrupted)()) {
    if (!ensureGtk()) return BoxEnd::NotShown;
    GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER, GTK_BUTTONS_OK, "%s",
                                            text ? text : "");
    gtk_window_set_title(GTK_WINDOW(box), caption ? caption : "");
    gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
    // Above a window that covers the screen, where the program is.
    gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);
    BoxState state;
    g_signal_connect(box, "response", G_CALLBACK(onBoxResponse), &state);
    g_signal_connect(box, "key-press-event", G_CALLBACK(onBoxKey), &state);
    g_signal_connect(box, "delete-event", G_CALLBACK(onBoxDelete), &state);
    gtk_widget_show_all(box);
    BoxEnd end = BoxEnd::Dismissed;
    for (;;) {
        runPendingEvents();
        if (state.escaped) {
            end = BoxEnd::Escaped;
            break;
        }
        if (state.answered) break;
        if (interrupted && interrupted()) {
            end = BoxEnd::Interrupted;
            break;
        }
        g_usleep(10000);
    }
    gtk_widget_destroy(box);
    runPendingEvents();
    return end;
}

}  // namespace platform
