// Numbers that applets can see or pass: window messages, the runtime's
// private messages, event codes, window identifiers and menu commands.
// They keep the values of the handheld platform the applets were written for.
#pragma once

#include <cstdint>

namespace vantic {

// Window messages that become events.
inline constexpr int32_t WM_PAINT = 0x000F;
inline constexpr int32_t WM_CLOSE = 0x0010;
inline constexpr int32_t WM_KEYDOWN = 0x0100;
inline constexpr int32_t WM_KEYUP = 0x0101;
inline constexpr int32_t WM_CHAR = 0x0102;
inline constexpr int32_t WM_COMMAND = 0x0111;
inline constexpr int32_t WM_TIMER = 0x0113;
inline constexpr int32_t WM_MOUSEMOVE = 0x0200;
inline constexpr int32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr int32_t WM_LBUTTONUP = 0x0202;
inline constexpr int32_t WM_LBUTTONDBLCLK = 0x0203;
inline constexpr int32_t WM_USER = 0x0400;

// The runtime's private messages to its main window.
inline constexpr int32_t HM_OUTOFMEMORY = 1023;
inline constexpr int32_t HM_CREATECONTROL = 1124;
inline constexpr int32_t HM_SETWAITCURSOR = 1125;
inline constexpr int32_t HM_DESTROYCONTROL = 1126;
inline constexpr int32_t HM_DESTROYCONTROLRANGE = 1127;
inline constexpr int32_t HM_SHOWMENUBAR = 1128;
inline constexpr int32_t HM_HIDEMENUBAR = 1129;
inline constexpr int32_t HM_POPUPATPEN = 1130;
inline constexpr int32_t HM_POPUPAT = 1131;
inline constexpr int32_t HM_DELETEMENUITEM = 1132;
inline constexpr int32_t HM_SETFOCUS = 1133;
inline constexpr int32_t HM_GETFOCUS = 1135;
inline constexpr int32_t HM_STARTSHELL = 1136;

// Message codes queued by the runtime itself.
inline constexpr int32_t kCloseRequestMessage = 4;
inline constexpr int32_t kSerialEventMessage = 12;

// Event codes returned by the fetch.
inline constexpr int32_t EV_NONE = 0;
inline constexpr int32_t EV_CHAR = 1;
inline constexpr int32_t EV_PENMOVE = 2;
inline constexpr int32_t EV_OUTOFMEMORY = 3;
inline constexpr int32_t EV_PENDOWN = 4;
inline constexpr int32_t EV_PENUP = 5;
inline constexpr int32_t EV_PENDOUBLE = 6;
inline constexpr int32_t EV_PAINT = 7;
inline constexpr int32_t EV_COMMAND = 8;
inline constexpr int32_t EV_KEYDOWN = 9;
inline constexpr int32_t EV_KEYUP = 10;
inline constexpr int32_t EV_TIMER = 11;
inline constexpr int32_t EV_SERIAL = 12;

// Window identifiers.
inline constexpr int32_t kMainWindowId = 1;
inline constexpr int32_t kConsoleId = 2;
inline constexpr int32_t kShellListId = 1001;

// Menu commands of the runtime's own menus.
inline constexpr int32_t kCommandExit = 40001;
inline constexpr int32_t kCommandAbout = 40002;
inline constexpr int32_t kCommandConsole = 40003;
inline constexpr int32_t kCommandRemove = 40006;
inline constexpr int32_t kCommandRefresh = 40007;
inline constexpr int32_t kCommandMenuButton = 40008;

// Menu flag of HM_DELETEMENUITEM: the item is a position, not a command.
inline constexpr int32_t kMenuByPosition = 0x400;

// Packing of pen coordinates in lParam: signed 16-bit x low, y high.
inline int32_t packPoint(int32_t x, int32_t y) {
  return int32_t((uint32_t(uint16_t(x))) | (uint32_t(uint16_t(y)) << 16));
}
inline int32_t pointX(int32_t lParam) { return int16_t(uint32_t(lParam) & 0xFFFF); }
inline int32_t pointY(int32_t lParam) { return int16_t(uint32_t(lParam) >> 16); }

}  // namespace vantic
