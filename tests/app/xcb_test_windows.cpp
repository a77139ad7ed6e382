// Another program's windows for the capture test: opens them on the X server
// of DISPLAY, prints "<name> <id>" for each and then "ready", and keeps them
// until its standard input closes.
//
//   alpha     "Alpha" (WM_NAME), red, 200 x 150 at (50, 50)
//   beta      "Béta" (_NET_WM_NAME, UTF-8), green, 200 x 150 at (150, 100),
//             over alpha
//   hidden    "Hidden", never mapped
//   untitled  no title, blue, 100 x 100 at (400, 50)
//   tiny      "Tiny", 4 x 4 at (600, 50)
//
// Mapped in that order, so the stacking from the top is tiny, untitled, beta,
// alpha.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

xcb_window_t Open(xcb_connection_t* c, const xcb_screen_t* screen, int16_t x, int16_t y,
                  uint16_t width, uint16_t height, uint32_t colour) {
  const xcb_window_t window = xcb_generate_id(c);
  const uint32_t values[] = {colour};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, x, y, width, height, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, values);
  return window;
}

void Title(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
           const char* title) {
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, type, 8,
                      static_cast<uint32_t>(std::strlen(title)), title);
}

}  // namespace

int main() {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c) != 0) {
    std::fprintf(stderr, "no X server\n");
    return 1;
  }
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_atom_t net_wm_name = Atom(c, "_NET_WM_NAME");
  const xcb_atom_t utf8 = Atom(c, "UTF8_STRING");

  const xcb_window_t alpha = Open(c, screen, 50, 50, 200, 150, 0xff0000);
  Title(c, alpha, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, "Alpha");
  const xcb_window_t beta = Open(c, screen, 150, 100, 200, 150, 0x00ff00);
  Title(c, beta, net_wm_name, utf8, "B\xc3\xa9ta");
  const xcb_window_t hidden = Open(c, screen, 300, 300, 100, 100, 0xffff00);
  Title(c, hidden, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, "Hidden");
  const xcb_window_t untitled = Open(c, screen, 400, 50, 100, 100, 0x0000ff);
  const xcb_window_t tiny = Open(c, screen, 600, 50, 4, 4, 0xff00ff);
  Title(c, tiny, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, "Tiny");
  for (const xcb_window_t window : {alpha, beta, untitled, tiny})
    xcb_map_window(c, window);
  // Everything above is done once the server answers this.
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));

  std::printf("alpha %u\nbeta %u\nhidden %u\nuntitled %u\ntiny %u\nready\n", alpha, beta, hidden,
              untitled, tiny);
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  xcb_disconnect(c);
  return 0;
}
