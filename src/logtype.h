// The log types of smartctl's -l that tolvane passes on: those that print
// a log the drive keeps, and change nothing.
#pragma once

#include <string_view>

// What tolvane makes of a log type.
enum class logcheck {
  reads, // passed on: smartctl prints a log and changes nothing
  never, // smartctl's, but it writes to the drive or dumps raw pages
  none,  // no log type of smartctl's
};

// Checks t, a value of -l, as smartctl's manual gives them: error[,NUM],
// selftest, selective, directory[,g|,s], background, scttemp, scttempsts,
// scttemphist, scterc, xerror[,NUM][,error], xselftest[,NUM][,selftest],
// devstat[,PAGE], defects[,NUM], sataphy, sasphy and ssd read; scttempint,
// scterc with values or a flag, sataphy,reset, sasphy,reset, gplog,
// smartlog, nvmelog, tapealert, tapedevstat and zdevstat never pass.
logcheck checklog(std::string_view t);
