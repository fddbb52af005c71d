// Writes the demo applet that ./run.sh shows: it greets on the console,
// then reports every tap and key until its window is closed.
#include <cstdio>

#include "host/demo/applet_assembly.h"

using namespace vantic;

namespace {

AppletImage demoApplet() {
  AppletAssembly a;
  a.text(u"Vantic demo");
  a.callDrop("app_set_title", 1);
  a.text(u"Vantic demo applet\r\nTap the screen or type; close the window to end.");
  a.callDrop("con_set_about", 1);
  a.text(u"Hello from Vantic!");
  a.callDrop("con_write_line", 1);
  a.text(u"Tap the screen or type a key.");
  a.callDrop("con_write_line", 1);
  a.callDrop("con_show", 0);

  // loop: code = evt_get(1)
  int loop = a.here();
  a.op(CInt, 1);
  a.call("evt_get", 1);
  a.op(DupTop, 1);
  a.op(CInt, 5);  // pen up
  a.op(Eq);
  int notTap = a.op(JmpZ);
  a.op(Pop);
  a.text(u"Tap at ");
  a.call("evt_pen_x", 0);
  a.op(ToString);
  a.op(Add);
  a.text(u", ");
  a.op(Add);
  a.call("evt_pen_y", 0);
  a.op(ToString);
  a.op(Add);
  a.callDrop("con_write_line", 1);
  a.op(Jmp, loop);

  a.patch(notTap, a.here());
  a.op(CInt, 1);  // character
  a.op(Eq);
  int notKey = a.op(JmpZ);
  a.text(u"Key ");
  a.call("evt_key", 0);
  a.op(ToString);
  a.op(Add);
  a.callDrop("con_write_line", 1);
  a.patch(notKey, loop);
  a.op(Jmp, loop);
  return a.image();
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "demo.app";
  if (!writeAppletFile(demoApplet(), path)) {
    std::fprintf(stderr, "make_demo_applet: cannot write %s\n", path);
    return 1;
  }
  return 0;
}
