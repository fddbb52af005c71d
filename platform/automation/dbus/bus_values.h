// Variants to bus values and back.
//
// Towards the bus a variant is converted to the type the member declares:
// numbers of any kind to the bus's integer types (a fraction or a value out
// of the type's range is refused), to double and to boolean (non-zero is
// true); texts to strings, object paths and signatures; a "v" parameter gets
// the variant's own type. A text stands for a list of strings ("as": the
// empty text an empty list, any other a list of that one text) and the empty
// text for an empty dictionary of variants ("a{sv}"), so that members which
// take such options can be called. Anything else does not convert.
//
// From the bus: byte VT_UI1, boolean VT_BOOL, int16 VT_I2, uint16 VT_UI2,
// int32 VT_I4, uint32 VT_UI4, 64-bit integers VT_I4 when they fit in 32 bits
// and VT_R8 otherwise, double VT_R8, strings, object paths and signatures
// VT_BSTR, a variant as what it holds; containers give VT_EMPTY.
#pragma once

#include <QString>
#include <QVariant>

#include "vantic/automation.h"

namespace vantic {

enum class BusConversion { Done, TypeMismatch, Overflow };

BusConversion variantToBus(const VnVariant& variant, const QString& signature, QVariant& out);
// `out` is overwritten (not cleared first); it owns any string it receives.
void busToVariant(const QVariant& value, VnVariant& out);

}  // namespace vantic
