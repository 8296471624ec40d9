#pragma once
// The native script interface of one script context: the global object "brenn" and the
// global functions. The script thread calls JSGlobalExportC once at every start, after
// its context exists and before any script line runs.

namespace omsa {

void JSGlobalExportC();

// "print": writes the text to the information log.
void JSPrint(const char* text);

}  // namespace omsa
