// Exchange of TDUDVariant with the host variant.
#include "engine/core/overloaded.h"
#include "engine/core/variant_internals.h"

namespace dud {
namespace {

using namespace variant_internals;

}  // namespace

// Empty and null host values both set NULL while keeping the current type_. Narrow std::string
// becomes STRING through MakeText, where empty text gives NULL. Host bytes become an owned BLOB.
void TDUDVariant::FromPlatformVariant(const PlatformVariant& value) {
  std::visit(Overloaded{
                 [&](PlatformEmpty) { SetNull(type_); },
                 [&](PlatformNull) { SetNull(type_); },
                 [&](int16_t v) { SetSmallInt(v); },
                 [&](int32_t v) { SetInteger(v); },
                 [&](float v) { SetSingle(v); },
                 [&](double v) { SetFloat(v); },
                 [&](PlatformCurrency v) { SetCurrency(v.amount); },
                 [&](PlatformDate v) { SetPlatformDateTime(v.value); },
                 [&](const std::u16string& v) { SetWideString(v); },
                 [&](bool v) { SetLogical(v); },
                 [&](int8_t v) { SetShortInt(v); },
                 [&](uint8_t v) { SetByte(v); },
                 [&](uint16_t v) { SetWord(v); },
                 [&](uint32_t v) { SetCardinal(v); },
                 [&](int64_t v) { SetLargeInt(v); },
                 [&](const std::string& v) { SetTyped(MakeText(bftString, v, 0)); },
                 [&](const PlatformBytes& v) {
                   TDUDVariant blob(bftBlob);
                   // Passing true makes the BLOB own a copy of the host bytes, since `v` is only
                   // borrowed for this call.
                   blob.SetData(v.data(), static_cast<int32_t>(v.size()), true, bftBlob);
                   SetTyped(std::move(blob));
                 },
             },
             value);
}

PlatformVariant TDUDVariant::ToPlatformVariant() const {
  // NULL becomes PlatformNull whatever the type; the type itself is not carried across.
  if (IsNull()) return PlatformNull{};
  switch (type_) {
    case bftChar:
    case bftString:
    case bftMemo: return AsString();
    case bftWideChar:
    case bftWideString:
    case bftWideMemo: return WideTextOf(*this);
    // Each integer type narrows back to its own host width, so FromPlatformVariant restores the
    // same base type.
    case bftShortInt: return static_cast<int8_t>(IntegerOf(*this));
    case bftSmallInt: return static_cast<int16_t>(IntegerOf(*this));
    case bftInteger: return static_cast<int32_t>(IntegerOf(*this));
    case bftLargeInt: return IntegerOf(*this);
    case bftByte: return static_cast<uint8_t>(IntegerOf(*this));
    case bftWord: return static_cast<uint16_t>(IntegerOf(*this));
    case bftCardinal: return static_cast<uint32_t>(IntegerOf(*this));
    case bftSingle: return static_cast<float>(FloatOf(*this));
    case bftFloat:
    case bftExtended: return FloatOf(*this);
    case bftCurrency: return PlatformCurrency{FloatOf(*this)};
    case bftDate:
    case bftTime:
    // DATE, TIME and DATETIME all go out as one PlatformDate, so on the way back they arrive as
    // SetPlatformDateTime input.
    case bftDateTime: return PlatformDate{AsPlatformDateTime()};
    case bftLogical: return IntegerOf(*this) != 0;
    // Any other type, such as BLOB, gives a copy of its raw DataSize() bytes.
    default: return PlatformBytes(Data(), Data() + DataSize());
  }
}

}  // namespace dud
