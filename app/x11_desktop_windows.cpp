/*
 * Lists, measures and restacks the top-level windows of an X11 screen over an xcb connection of
 * its own. Connect opens the connection, finds the root window and interns the atoms that the
 * other methods use. StackingOrder gives the windows bottom first; TopLevelWindows turns that
 * round and asks for the details, and RaiseForGrab uses it to remember a window's place. Restack
 * goes through the window manager when one publishes a stacking list and otherwise straight to the
 * server. Requests are sent in batches before their replies are read, to save round trips.
 */
#include "app/x11_desktop_windows.h"

#include <xcb/xcb.h>

#include <QByteArray>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace {

// xcb allocates replies with malloc and leaves them to the caller, so they need free and not
// delete.
struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// WM_STATE's state of a minimised window.
constexpr uint32_t kIconicState = 3;
// 32-bit units to read: a title of the longest kept length in UTF-8, a list
// of state or type atoms, the window manager's list of windows.
constexpr uint32_t kTitleUnits = kMaxCaptureTitle + 1;
constexpr uint32_t kAtomListUnits = 64;
// One window id takes one unit, so this allows 65,536 windows.
constexpr uint32_t kWindowListUnits = 1u << 16;
// _NET_RESTACK_WINDOW from a pager-like tool: the window manager obeys it.
constexpr uint32_t kSourceIndicationPager = 2;

// Waits for the answer. The result is null when the request failed, for example because the window
// has been destroyed since, so callers check it.
Reply<xcb_get_property_reply_t> PropertyReply(xcb_connection_t* c,
                                              xcb_get_property_cookie_t cookie) {
  return Reply<xcb_get_property_reply_t>(xcb_get_property_reply(c, cookie, nullptr));
}

// Only queues the request; the cookie is redeemed later by PropertyReply. The zeros keep the
// property in place and read it from its start. units counts four bytes each, and a property of
// another type than asked comes back with its real type but no data.
xcb_get_property_cookie_t AskProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name,
                                      xcb_atom_t type, uint32_t units) {
  return xcb_get_property(c, 0, window, name, type, 0, units);
}

// Copies the values out, since the data belongs to the reply and goes with it. A missing reply,
// another type or another format gives an empty list. T has to be a 32-bit type.
template <typename T>
std::vector<T> Values32(const xcb_get_property_reply_t* reply, xcb_atom_t type) {
  std::vector<T> values;
  if (reply == nullptr || reply->type != type || reply->format != 32)
    return values;
  // The length is in bytes: 12 bytes are 3 values.
  const int length = xcb_get_property_value_length(reply) / 4;
  const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
  values.assign(data, data + std::max(length, 0));
  return values;
}

// Does not look at the property's type, so the caller has to choose the text encoding. The text
// ends at the first zero byte: "abc\0def" gives "abc".
QByteArray Bytes8(const xcb_get_property_reply_t* reply) {
  if (reply == nullptr || reply->format != 8)
    return {};
  QByteArray bytes(static_cast<const char*>(xcb_get_property_value(reply)),
                   xcb_get_property_value_length(reply));
  const qsizetype end = bytes.indexOf('\0');
  return end < 0 ? bytes : bytes.left(end);
}

// What is asked about each window, all at once before any answer is read.
struct WindowQuestions {
  // TopLevelWindows fills these by position. The property cookies share one type, so a changed
  // order here would still compile and mix up the answers.
  xcb_get_window_attributes_cookie_t attributes;
  xcb_get_geometry_cookie_t geometry;
  xcb_get_property_cookie_t net_name;
  xcb_get_property_cookie_t name;
  xcb_get_property_cookie_t wm_state;
  xcb_get_property_cookie_t net_state;
  xcb_get_property_cookie_t type;
};

}  // namespace

struct X11DesktopWindows::Atoms {
  xcb_atom_t client_list_stacking = XCB_ATOM_NONE;
  xcb_atom_t net_wm_name = XCB_ATOM_NONE;
  xcb_atom_t utf8_string = XCB_ATOM_NONE;
  xcb_atom_t wm_state = XCB_ATOM_NONE;
  xcb_atom_t net_wm_state = XCB_ATOM_NONE;
  xcb_atom_t net_wm_state_hidden = XCB_ATOM_NONE;
  xcb_atom_t net_wm_window_type = XCB_ATOM_NONE;
  xcb_atom_t net_wm_window_type_desktop = XCB_ATOM_NONE;
  xcb_atom_t net_restack_window = XCB_ATOM_NONE;

  // Sends all requests before reading a reply, which costs one round trip instead of nine. An atom
  // whose reply fails stays XCB_ATOM_NONE.
  void Intern(xcb_connection_t* c) {
    // The size has to match the entries: with fewer than 9, the rest would hold null names, which
    // strlen below cannot take.
    const std::array<std::pair<const char*, xcb_atom_t*>, 9> names{{
        {"_NET_CLIENT_LIST_STACKING", &client_list_stacking},
        {"_NET_WM_NAME", &net_wm_name},
        {"UTF8_STRING", &utf8_string},
        {"WM_STATE", &wm_state},
        {"_NET_WM_STATE", &net_wm_state},
        {"_NET_WM_STATE_HIDDEN", &net_wm_state_hidden},
        {"_NET_WM_WINDOW_TYPE", &net_wm_window_type},
        {"_NET_WM_WINDOW_TYPE_DESKTOP", &net_wm_window_type_desktop},
        {"_NET_RESTACK_WINDOW", &net_restack_window},
    }};
    std::array<xcb_intern_atom_cookie_t, names.size()> cookies;
    for (size_t i = 0; i < names.size(); ++i) {
      const char* name = names[i].first;
      cookies[i] = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
    }
    for (size_t i = 0; i < names.size(); ++i) {
      Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookies[i], nullptr));
      if (reply)
        *names[i].second = reply->atom;
    }
  }
};

std::shared_ptr<X11DesktopWindows> X11DesktopWindows::Connect(const char* display) {
  int screen_number = 0;
  // A null display makes xcb use the DISPLAY environment variable. screen_number receives the
  // screen named there, 1 for ":0.1".
  xcb_connection_t* connection = xcb_connect(display, &screen_number);
  if (connection == nullptr)
    return nullptr;
  if (xcb_connection_has_error(connection) != 0) {
    // A connection in error is still an allocated object and has to be disconnected to be
    // released.
    xcb_disconnect(connection);
    return nullptr;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  // The iterator can only step forward. If the setup has fewer screens than the number asks for,
  // rem reaches 0 and the connect fails below.
  for (int i = 0; i < screen_number && screens.rem > 0; ++i)
    xcb_screen_next(&screens);
  if (screens.rem == 0) {
    xcb_disconnect(connection);
    return nullptr;
  }
  // From here the object owns the connection and its destructor closes it.
  std::shared_ptr<X11DesktopWindows> windows(new X11DesktopWindows(connection, screens.data->root));
  windows->atoms_->Intern(connection);
  return windows;
}

X11DesktopWindows::X11DesktopWindows(xcb_connection_t* connection, quintptr root)
    : connection_(connection), root_(root), atoms_(std::make_unique<Atoms>()) {}

X11DesktopWindows::~X11DesktopWindows() {
  xcb_disconnect(connection_);
}

bool X11DesktopWindows::ManagerStacks() {
  // Asks for 0 units because only the type matters: it is XCB_ATOM_WINDOW when the property exists
  // with that type, whatever its length.
  const auto reply =
      PropertyReply(connection_, AskProperty(connection_, static_cast<xcb_window_t>(root_),
                                             atoms_->client_list_stacking, XCB_ATOM_WINDOW, 0));
  return reply && reply->type == XCB_ATOM_WINDOW;
}

std::vector<quintptr> X11DesktopWindows::StackingOrder() {
  const auto root = static_cast<xcb_window_t>(root_);
  const auto list =
      PropertyReply(connection_, AskProperty(connection_, root, atoms_->client_list_stacking,
                                             XCB_ATOM_WINDOW, kWindowListUnits));
  // The type is tested and not the length, so a manager's empty list counts as an answer and does
  // not fall back to the root's children.
  if (list && list->type == XCB_ATOM_WINDOW) {
    const auto windows = Values32<xcb_window_t>(list.get(), XCB_ATOM_WINDOW);
    return {windows.begin(), windows.end()};
  }
  // Without a window manager's list, the root's children are the top-level
  // windows, bottom first.
  Reply<xcb_query_tree_reply_t> tree(
      xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root), nullptr));
  if (!tree)
    return {};
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  // The children lie inside the reply, so they are copied into the result before the reply is
  // freed.
  return {children, children + xcb_query_tree_children_length(tree.get())};
}

std::vector<DesktopWindow> X11DesktopWindows::TopLevelWindows() {
  std::vector<quintptr> order = StackingOrder();
  // Callers get the topmost window first, while StackingOrder puts it last.
  std::reverse(order.begin(), order.end());
  const Atoms& a = *atoms_;
  std::vector<WindowQuestions> questions;
  questions.reserve(order.size());
  for (const quintptr id : order) {
    const auto w = static_cast<xcb_window_t>(id);
    // Keep this in the order of the fields of WindowQuestions.
    questions.push_back({
        xcb_get_window_attributes(connection_, w),
        xcb_get_geometry(connection_, w),
        AskProperty(connection_, w, a.net_wm_name, a.utf8_string, kTitleUnits),
        AskProperty(connection_, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, kTitleUnits),
        AskProperty(connection_, w, a.wm_state, a.wm_state, 2),
        AskProperty(connection_, w, a.net_wm_state, XCB_ATOM_ATOM, kAtomListUnits),
        AskProperty(connection_, w, a.net_wm_window_type, XCB_ATOM_ATOM, kAtomListUnits),
    });
  }
  std::vector<DesktopWindow> windows;
  windows.reserve(order.size());
  // Answers are matched to windows by index. A window destroyed since it was listed keeps its
  // entry, but with null replies, so it counts as not visible and has an empty title.
  for (size_t i = 0; i < order.size(); ++i) {
    const WindowQuestions& q = questions[i];
    DesktopWindow window;
    window.id = order[i];
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection_, q.attributes, nullptr));
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection_, q.geometry, nullptr));
    const auto net_name = PropertyReply(connection_, q.net_name);
    const auto name = PropertyReply(connection_, q.name);
    const auto wm_state = PropertyReply(connection_, q.wm_state);
    const auto net_state = PropertyReply(connection_, q.net_state);
    const auto type = PropertyReply(connection_, q.type);

    // Viewable means that the window and all its ancestors are mapped; a mapped window inside an
    // unmapped parent does not count.
    window.visible = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    if (geometry)
      window.client = QSize(geometry->width, geometry->height);
    const QByteArray utf8_title = Bytes8(net_name.get());
    // The UTF-8 _NET_WM_NAME wins. WM_NAME serves when that is missing or empty, and is read as
    // UTF-8 only if its type says so, otherwise as Latin-1.
    if (!utf8_title.isEmpty()) {
      window.title = QString::fromUtf8(utf8_title);
    } else if (name && name->type == a.utf8_string) {
      window.title = QString::fromUtf8(Bytes8(name.get()));
    } else {
      window.title = QString::fromLatin1(Bytes8(name.get()));
    }
    const auto state = Values32<uint32_t>(wm_state.get(), a.wm_state);
    const auto net_states = Values32<xcb_atom_t>(net_state.get(), XCB_ATOM_ATOM);
    // Either sign is enough: WM_STATE beginning with the iconic state, or the hidden atom among
    // the _NET_WM_STATE values.
    window.iconic = (!state.empty() && state.front() == kIconicState) ||
                    std::ranges::find(net_states, a.net_wm_state_hidden) != net_states.end();
    const auto types = Values32<xcb_atom_t>(type.get(), XCB_ATOM_ATOM);
    // A window may list several types; the desktop type counts at any position.
    window.desktop_type = std::ranges::find(types, a.net_wm_window_type_desktop) != types.end();
    windows.push_back(std::move(window));
  }
  return windows;
}

std::optional<QRect> X11DesktopWindows::WindowRect(quintptr window) {
  const auto w = static_cast<xcb_window_t>(window);
  const auto geometry_cookie = xcb_get_geometry(connection_, w);
  // Geometry gives a position relative to the parent, which may be a manager's frame, so the
  // window's own origin is translated to the root. Without borders, a client at (4, 24) in a frame
  // at (100, 50) gives (104, 74).
  const auto origin_cookie =
      xcb_translate_coordinates(connection_, w, static_cast<xcb_window_t>(root_), 0, 0);
  Reply<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(connection_, geometry_cookie, nullptr));
  Reply<xcb_translate_coordinates_reply_t> origin(
      xcb_translate_coordinates_reply(connection_, origin_cookie, nullptr));
  if (!geometry || !origin)
    return std::nullopt;
  return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

// Raises the window and returns the function that undoes it, which uses this object and so must
// run while it exists. For the root or an unlisted window nothing moves and the returned function
// does nothing.
std::function<void()> X11DesktopWindows::RaiseForGrab(quintptr window) {
  const std::vector<quintptr> order = StackingOrder();
  const auto it = std::ranges::find(order, window);
  if (window == root_ || it == order.end())
    return [] {};
  // Noted before the raise, which changes the order. With A, B, C from the bottom and B raised,
  // above is C; the undo puts B below C again. 0 means that nothing was above.
  const quintptr above = std::next(it) != order.end() ? *std::next(it) : 0;
  Restack(window, 0, true);
  Sync();
  // The window goes back directly below the one that was above it; the
  // topmost one already is where it was.
  return [this, window, above] {
    if (above == 0)
      return;
    Restack(window, above, false);
    Sync();
  };
}

// A sibling of 0 means relative to the whole stack, so above then puts the window on top. The
// manager is looked for on each call, as one may start or quit between a raise and its undo.
void X11DesktopWindows::Restack(quintptr window, quintptr sibling, bool above) {
  const auto w = static_cast<xcb_window_t>(window);
  const uint32_t mode = above ? XCB_STACK_MODE_ABOVE : XCB_STACK_MODE_BELOW;
  if (ManagerStacks()) {
    // A managed window is restacked by its manager, which is asked for it.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = w;
    event.type = atoms_->net_restack_window;
    event.data.data32[0] = kSourceIndicationPager;
    event.data.data32[1] = static_cast<uint32_t>(sibling);
    event.data.data32[2] = mode;
    // Sent to the root with the substructure masks, which is where a window manager listens for
    // such requests.
    xcb_send_event(connection_, 0, static_cast<xcb_window_t>(root_),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
  } else if (sibling != 0) {
    // The values have to follow the order of the mask bits, the sibling before the stack mode.
    const uint32_t values[] = {static_cast<uint32_t>(sibling), mode};
    xcb_configure_window(connection_, w, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE,
                         values);
  } else {
    const uint32_t values[] = {mode};
    xcb_configure_window(connection_, w, XCB_CONFIG_WINDOW_STACK_MODE, values);
  }
  // xcb buffers requests; without the flush this one could wait until something else is sent.
  xcb_flush(connection_);
}

void X11DesktopWindows::Sync() {
  // The focus itself is not wanted. The server handles a connection's requests in order, so once
  // this reply is here the earlier ones have been processed.
  std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}
