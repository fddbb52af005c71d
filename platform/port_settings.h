// PortSettings: a port's line settings as an applet gives them, a baud rate
// and a short settings text such as "8N1NF" (data bits, parity, stop bits,
// flow control, abort on error).
//
// A character that is missing or not recognised sets nothing: the device
// keeps its current value for that part.
#pragma once

#include <cstdint>
#include <string_view>

namespace vantic {

// The device-control flag bits that the settings text sets.
namespace port_flags {
inline constexpr uint32_t kParityCheck = 1u << 1;
inline constexpr uint32_t kCtsOutputFlow = 1u << 2;
inline constexpr uint32_t kXonXoffOutput = 1u << 8;
inline constexpr uint32_t kXonXoffInput = 1u << 9;
inline constexpr uint32_t kRtsControlShift = 12;  // two bits: 0 disable, 1 enable
inline constexpr uint32_t kRtsControlMask = 3u << kRtsControlShift;
inline constexpr uint32_t kRtsEnable = 1u << kRtsControlShift;
inline constexpr uint32_t kAbortOnError = 1u << 14;
}  // namespace port_flags

enum class PortParity : uint8_t { None = 0, Odd = 1, Even = 2 };
enum class PortStopBits : uint8_t { One = 0, Two = 2 };

struct PortSettings {
  uint32_t baudRate = 0;
  uint32_t flags = 0;
  uint8_t dataBits = 0;
  PortParity parity = PortParity::None;
  PortStopBits stopBits = PortStopBits::One;

  // Which parts the text set; the others keep the device's setting.
  bool setsDataBits = false;
  bool setsParity = false;  // parity and the parity-check bit
  bool setsStopBits = false;
  bool setsFlowControl = false;  // XON/XOFF, CTS flow and RTS control bits
  bool setsAbortOnError = false;

  bool operator==(const PortSettings&) const = default;
};

// The settings of a baud rate and a settings text. Only the first five
// characters of the text are read.
PortSettings portSettings(uint32_t baudRate, std::u16string_view text);

}  // namespace vantic
