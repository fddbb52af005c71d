// The numbers of the control family that applets see or pass: window and
// control styles, the messages the standard controls answer, their
// notification codes, show commands and menu flags. They keep the values of
// the handheld platform the applets were written for.
#pragma once

#include <cstdint>

namespace vantic {

// Window styles.
inline constexpr uint32_t WS_TABSTOP = 0x00010000;
// Each window style is a single bit, so styles combine with `|`, e.g. WS_CHILD | WS_VISIBLE |
// WS_BORDER.
inline constexpr uint32_t WS_HSCROLL = 0x00100000;
inline constexpr uint32_t WS_VSCROLL = 0x00200000;
inline constexpr uint32_t WS_BORDER = 0x00800000;
inline constexpr uint32_t WS_DISABLED = 0x08000000;
inline constexpr uint32_t WS_VISIBLE = 0x10000000;
inline constexpr uint32_t WS_CHILD = 0x40000000;

// Button styles (the low four bits are the kind).
inline constexpr uint32_t BS_PUSHBUTTON = 0x0;
// Button kinds are numbers in the low four bits, not independent bits: BS_AUTOCHECKBOX (3)
// contains the bits of both BS_DEFPUSHBUTTON and BS_CHECKBOX, so a kind is found with `(style &
// BS_TYPEMASK) == kind`.
inline constexpr uint32_t BS_DEFPUSHBUTTON = 0x1;
inline constexpr uint32_t BS_CHECKBOX = 0x2;
inline constexpr uint32_t BS_AUTOCHECKBOX = 0x3;
inline constexpr uint32_t BS_RADIOBUTTON = 0x4;
inline constexpr uint32_t BS_3STATE = 0x5;
inline constexpr uint32_t BS_AUTO3STATE = 0x6;
inline constexpr uint32_t BS_GROUPBOX = 0x7;
// Kind 8 has no name here; BS_AUTORADIOBUTTON is 9.
inline constexpr uint32_t BS_AUTORADIOBUTTON = 0x9;
// Masks the kind off a style: e.g. 0x50010003 & BS_TYPEMASK is 3, BS_AUTOCHECKBOX.
inline constexpr uint32_t BS_TYPEMASK = 0xF;

// Edit styles.
inline constexpr uint32_t ES_CENTER = 0x1;
// ES_CENTER and ES_RIGHT are separate bits, so both can be set at once; the edit styles below are
// single bits.
inline constexpr uint32_t ES_RIGHT = 0x2;
inline constexpr uint32_t ES_MULTILINE = 0x4;
inline constexpr uint32_t ES_UPPERCASE = 0x8;
inline constexpr uint32_t ES_LOWERCASE = 0x10;
inline constexpr uint32_t ES_PASSWORD = 0x20;
inline constexpr uint32_t ES_AUTOVSCROLL = 0x40;
inline constexpr uint32_t ES_AUTOHSCROLL = 0x80;
inline constexpr uint32_t ES_READONLY = 0x800;
inline constexpr uint32_t ES_NUMBER = 0x2000;

// List box, combo box, scroll bar and static styles.
inline constexpr uint32_t LBS_NOTIFY = 0x1;
inline constexpr uint32_t LBS_SORT = 0x2;
// The three combo kinds are 1, 2 and 3, so CBS_DROPDOWNLIST equals CBS_SIMPLE | CBS_DROPDOWN;
// testing a style with `&` against CBS_SIMPLE also matches a drop-down list. CBS_SORT lies above
// them.
inline constexpr uint32_t CBS_SIMPLE = 0x1;
inline constexpr uint32_t CBS_DROPDOWN = 0x2;
inline constexpr uint32_t CBS_DROPDOWNLIST = 0x3;
inline constexpr uint32_t CBS_SORT = 0x100;
inline constexpr uint32_t SBS_VERT = 0x1;
// SS_CENTER and SS_RIGHT share their values with ES_CENTER and ES_RIGHT; which one a bit means
// depends on the control's class.
inline constexpr uint32_t SS_CENTER = 0x1;
inline constexpr uint32_t SS_RIGHT = 0x2;
inline constexpr uint32_t SS_NOTIFY = 0x100;
inline constexpr uint32_t TBS_VERT = 0x2;

// Messages every window answers.
inline constexpr int32_t WM_ENABLE = 0x000A;
// WM_GETTEXTLENGTH gives the length without the terminating zero; win_get_text adds one for it.
inline constexpr int32_t WM_SETTEXT = 0x000C;
inline constexpr int32_t WM_GETTEXT = 0x000D;
inline constexpr int32_t WM_GETTEXTLENGTH = 0x000E;

// Buttons.
inline constexpr int32_t BM_GETCHECK = 0x00F0;
inline constexpr int32_t BM_SETCHECK = 0x00F1;
inline constexpr int32_t BM_GETSTATE = 0x00F2;
inline constexpr int32_t BM_SETSTATE = 0x00F3;
inline constexpr int32_t BM_CLICK = 0x00F5;
// The check states are 0, 1 and 2; BST_PUSHED and BST_FOCUS are single bits above them, so one
// state value can hold a check state and both flags.
inline constexpr int32_t BST_UNCHECKED = 0;
inline constexpr int32_t BST_CHECKED = 1;
inline constexpr int32_t BST_INDETERMINATE = 2;
inline constexpr int32_t BST_PUSHED = 4;
inline constexpr int32_t BST_FOCUS = 8;

// Edits.
inline constexpr int32_t EM_GETSEL = 0x00B0;
// The edit, scroll bar and button messages sit in 0x00B0..0x00F5, below the list and combo box
// ranges.
inline constexpr int32_t EM_SETSEL = 0x00B1;
inline constexpr int32_t EM_GETLINECOUNT = 0x00BA;
inline constexpr int32_t EM_LINEINDEX = 0x00BB;
inline constexpr int32_t EM_LINELENGTH = 0x00C1;
inline constexpr int32_t EM_REPLACESEL = 0x00C2;
inline constexpr int32_t EM_LIMITTEXT = 0x00C5;
inline constexpr int32_t EM_CANUNDO = 0x00C6;
inline constexpr int32_t EM_UNDO = 0x00C7;
inline constexpr int32_t EM_SETPASSWORDCHAR = 0x00CC;
inline constexpr int32_t EM_SETREADONLY = 0x00CF;
inline constexpr int32_t EM_GETPASSWORDCHAR = 0x00D2;

// Scroll bars.
inline constexpr int32_t SBM_SETPOS = 0x00E0;
inline constexpr int32_t SBM_GETPOS = 0x00E1;
inline constexpr int32_t SBM_SETRANGE = 0x00E2;
inline constexpr int32_t SBM_GETRANGE = 0x00E3;
inline constexpr int32_t SBM_SETRANGEREDRAW = 0x00E6;

// List boxes.
inline constexpr int32_t LB_ADDSTRING = 0x0180;
inline constexpr int32_t LB_INSERTSTRING = 0x0181;
inline constexpr int32_t LB_DELETESTRING = 0x0182;
inline constexpr int32_t LB_RESETCONTENT = 0x0184;
inline constexpr int32_t LB_SETCURSEL = 0x0186;
inline constexpr int32_t LB_GETCURSEL = 0x0188;
inline constexpr int32_t LB_GETTEXT = 0x0189;
inline constexpr int32_t LB_GETTEXTLEN = 0x018A;
inline constexpr int32_t LB_GETCOUNT = 0x018B;
inline constexpr int32_t LB_SELECTSTRING = 0x018C;
inline constexpr int32_t LB_GETTOPINDEX = 0x018E;
inline constexpr int32_t LB_FINDSTRING = 0x018F;
inline constexpr int32_t LB_SETTOPINDEX = 0x0197;
inline constexpr int32_t LB_GETITEMDATA = 0x0199;
inline constexpr int32_t LB_SETITEMDATA = 0x019A;
inline constexpr int32_t LB_FINDSTRINGEXACT = 0x01A2;
// LB_ERR and CB_ERR are both -1, so a reply of -1 is the failure value for either kind of box.
inline constexpr int32_t LB_ERR = -1;

// Combo boxes.
inline constexpr int32_t CB_ADDSTRING = 0x0143;
inline constexpr int32_t CB_DELETESTRING = 0x0144;
inline constexpr int32_t CB_GETCOUNT = 0x0146;
inline constexpr int32_t CB_GETCURSEL = 0x0147;
inline constexpr int32_t CB_GETLBTEXT = 0x0148;
inline constexpr int32_t CB_GETLBTEXTLEN = 0x0149;
inline constexpr int32_t CB_INSERTSTRING = 0x014A;
inline constexpr int32_t CB_RESETCONTENT = 0x014B;
inline constexpr int32_t CB_FINDSTRING = 0x014C;
inline constexpr int32_t CB_SELECTSTRING = 0x014D;
inline constexpr int32_t CB_SETCURSEL = 0x014E;
inline constexpr int32_t CB_SHOWDROPDOWN = 0x014F;
inline constexpr int32_t CB_GETITEMDATA = 0x0150;
inline constexpr int32_t CB_SETITEMDATA = 0x0151;
inline constexpr int32_t CB_FINDSTRINGEXACT = 0x0158;
inline constexpr int32_t CB_GETTOPINDEX = 0x015B;
inline constexpr int32_t CB_SETTOPINDEX = 0x015C;
inline constexpr int32_t CB_ERR = -1;

// Progress bars.
inline constexpr int32_t PBM_SETRANGE = 0x0401;
inline constexpr int32_t PBM_SETPOS = 0x0402;
inline constexpr int32_t PBM_DELTAPOS = 0x0403;
inline constexpr int32_t PBM_SETSTEP = 0x0404;
inline constexpr int32_t PBM_STEPIT = 0x0405;
// The 32-bit form of the range; PBM_SETRANGE is the one whose limits are packed into one value.
inline constexpr int32_t PBM_SETRANGE32 = 0x0406;
inline constexpr int32_t PBM_GETRANGE = 0x0407;
inline constexpr int32_t PBM_GETPOS = 0x0408;

// Trackbars.
inline constexpr int32_t TBM_GETPOS = 0x0400;
inline constexpr int32_t TBM_GETRANGEMIN = 0x0401;
inline constexpr int32_t TBM_GETRANGEMAX = 0x0402;
inline constexpr int32_t TBM_SETPOS = 0x0405;
inline constexpr int32_t TBM_SETRANGE = 0x0406;
inline constexpr int32_t TBM_SETRANGEMIN = 0x0407;
inline constexpr int32_t TBM_SETRANGEMAX = 0x0408;

// Up-down controls.
inline constexpr int32_t UDM_SETRANGE = 0x0465;
inline constexpr int32_t UDM_GETRANGE = 0x0466;
inline constexpr int32_t UDM_SETPOS = 0x0467;
inline constexpr int32_t UDM_GETPOS = 0x0468;
inline constexpr int32_t UDM_SETRANGE32 = 0x046F;
inline constexpr int32_t UDM_SETPOS32 = 0x0471;
inline constexpr int32_t UDM_GETPOS32 = 0x0472;

// List views (report view).
inline constexpr int32_t LVM_GETITEMCOUNT = 0x1004;
inline constexpr int32_t LVM_DELETEITEM = 0x1008;
inline constexpr int32_t LVM_DELETEALLITEMS = 0x1009;
inline constexpr int32_t LVM_GETNEXTITEM = 0x100C;
inline constexpr int32_t LVM_DELETECOLUMN = 0x101C;
inline constexpr int32_t LVM_GETSELECTEDCOUNT = 0x1032;
inline constexpr int32_t LVM_INSERTITEM = 0x104D;
inline constexpr int32_t LVM_INSERTCOLUMN = 0x1061;
inline constexpr int32_t LVM_SETITEMTEXT = 0x1074;
inline constexpr int32_t LVNI_SELECTED = 0x2;

// Notification codes (high word of WM_COMMAND's wParam).
inline constexpr uint16_t BN_CLICKED = 0;
inline constexpr uint16_t STN_CLICKED = 0;
inline constexpr uint16_t EN_SETFOCUS = 0x0100;
inline constexpr uint16_t EN_KILLFOCUS = 0x0200;
inline constexpr uint16_t EN_CHANGE = 0x0300;
inline constexpr uint16_t EN_UPDATE = 0x0400;
inline constexpr uint16_t EN_MAXTEXT = 0x0501;
// LBN_SELCHANGE and CBN_SELCHANGE share 1 and both DBLCLK codes share 2, but the focus codes
// differ: LBN_SETFOCUS is 4, CBN_SETFOCUS 3.
inline constexpr uint16_t LBN_SELCHANGE = 1;
inline constexpr uint16_t LBN_DBLCLK = 2;
inline constexpr uint16_t LBN_SETFOCUS = 4;
inline constexpr uint16_t LBN_KILLFOCUS = 5;
inline constexpr uint16_t CBN_SELCHANGE = 1;
inline constexpr uint16_t CBN_DBLCLK = 2;
inline constexpr uint16_t CBN_SETFOCUS = 3;
inline constexpr uint16_t CBN_KILLFOCUS = 4;
inline constexpr uint16_t CBN_EDITCHANGE = 5;
inline constexpr uint16_t CBN_DROPDOWN = 7;
inline constexpr uint16_t CBN_CLOSEUP = 8;

// Show commands of win_show.
inline constexpr int32_t SW_HIDE = 0;
// The show commands are consecutive numbers 0..10, not bits; one of them is passed to win_show.
inline constexpr int32_t SW_SHOWNORMAL = 1;
inline constexpr int32_t SW_SHOWMINIMIZED = 2;
inline constexpr int32_t SW_MAXIMIZE = 3;
inline constexpr int32_t SW_SHOWNOACTIVATE = 4;
inline constexpr int32_t SW_SHOW = 5;
inline constexpr int32_t SW_MINIMIZE = 6;
inline constexpr int32_t SW_SHOWMINNOACTIVE = 7;
inline constexpr int32_t SW_SHOWNA = 8;
inline constexpr int32_t SW_RESTORE = 9;
inline constexpr int32_t SW_SHOWDEFAULT = 10;

// Menu flags of menu_insert and menu_delete.
inline constexpr uint32_t MF_GRAYED = 0x1;
inline constexpr uint32_t MF_DISABLED = 0x2;
inline constexpr uint32_t MF_CHECKED = 0x8;
inline constexpr uint32_t MF_POPUP = 0x10;
inline constexpr uint32_t MF_BYPOSITION = 0x400;
inline constexpr uint32_t MF_SEPARATOR = 0x800;

// Two 16-bit halves in one 32-bit reply, low first.
inline int32_t makeLong(int32_t low, int32_t high) {
  // Each half is cut to 16 bits first: makeLong(-1, 2) is 0x0002FFFF, 196607, and makeLong(0, -1)
  // is 0xFFFF0000, which reads back as -65536. A notification wParam has this shape, with the code
  // as the high half.
  return int32_t(uint32_t(uint16_t(low)) | (uint32_t(uint16_t(high)) << 16));
}

}  // namespace vantic
