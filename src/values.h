// The values of smartctl's options that tolvane passes on, each checked as
// smartctl's manual gives it: the device types of -d, and the log types of
// -l, those with which smartctl only reads.
#pragma once

#include <cstddef>
#include <string_view>

// The longest value of -v and -F that passes on.
constexpr std::size_t kvalmax = 64;

// What is wrong with a value: the part of it that a message shows, and
// why; why is null where nothing is.
struct fault {
  std::string_view part;
  const char *why;
};

// What tolvane makes of a device type.
struct typecheck {
  bool ok;            // smartctl only reads the drive with it
  const char *writes; // where smartctl writes with it, why, or null
};

// Checks t, a value of -d, against smartctl's types that only read, each
// with its parameters as smartctl's manual gives them: ata, scsi,
// nvme[,NSID], sat[,auto][,N], usbcypress, usbjmicron[,p][,x][,PORT],
// usbprolific, usbsunplus, sntasmedia, sntjmicron[,NSID], sntrealtek,
// marvell, megaraid,N, cciss,N, 3ware,N, aacraid,H,L,ID, hpt,L/M[/N], auto,
// and sat or scsi tunnelled to a RAID controller's disk (sat+megaraid,N).
// Names the reason for a type with which smartctl writes to a drive.
typecheck checktype(std::string_view t);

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

// Checks v, a value of -n, MODE[,STATUS[,STATUS2]] as smartctl takes it:
// MODE never, sleep, standby or idle, never without a status, and each
// STATUS an exit status of 0 to 255, in at most three digits.
fault checkmode(std::string_view v);

// Whether v, a value of -v, is ID,FORMAT[:BYTEORDER][,NAME] as smartctl
// takes it: ID 1 to 255, or N for all, and at most kvalmax bytes of
// letters, digits and ",:_()/", not beginning with '-'.
bool isvendorattr(std::string_view v);

// Whether v, a value of -F, is a firmware bug's name: at most kvalmax
// letters and digits.
bool isfwbug(std::string_view v);

// Whether v, a value of -T, is a tolerance: normal, conservative,
// permissive or verypermissive.
bool istolerance(std::string_view v);
