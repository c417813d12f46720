/*
 * Reads the local clock into a report date-time value and formats such a value as a short time in
 * the engine locale.
 */
#include "report/clock_text.h"

#include "engine/core/date_formater.h"
#include "engine/core/value_encoding.h"
#include "platform/db/value_text.h"
#include "platform/os/clock.h"
#include "platform/os/locale.h"

namespace rep {

double CurrentDateTimeValue() {
  const os::DateTimeParts now = os::CurrentDateTime();
  // A leap second shows as the last second of its minute.
  const int second = now.second > 59 ? 59 : now.second;
  // A date or time part that the encoding rejects counts as 0, so only the valid part stays in the
  // sum.
  return db::EncodeDate(now.year, now.month, now.day).value_or(0) +
         db::EncodeTime(now.hour, now.minute, second, now.millisecond).value_or(0);
}

std::string ShortTimeText(double dateTime) {
  return dud::TDateFormater(os::EngineLocale().ShortTimeFormat()).FormatStamp(dud::DateTimeToStamp(dateTime));
}

}  // namespace rep
