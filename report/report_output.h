// The two ways a report reaches paper: a preview of recorded pages, from which the user prints,
// and a direct print. Both run the report through a printer object; the overloads taking one let
// the caller choose its printer.
#pragma once

namespace rep {

class TRepPrinter;
class TRepReport;

// Runs the report into recorded pages shown in the standard preview window, which fills with
// pages as they are produced; returns when the window closes (or the application ends). A
// report's OnPreview replaces all of this. When the run produces no document (cancelled, or
// BeforePrint declined) the window closes at once. While the pages are produced only the preview
// takes the user's input; the application's other windows get it again once the run ends.
void Preview(TRepReport& report);
void Preview(TRepReport& report, TRepPrinter& printer);

// Runs the report straight onto the printer, within the report's print range, with a progress
// window ("Printing progress", with "Cancel") when the report shows progress. Does nothing when
// no printer is installed.
void Print(TRepReport& report);
void Print(TRepReport& report, TRepPrinter& printer);

}  // namespace rep
