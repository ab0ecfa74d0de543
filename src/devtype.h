// The device types of smartctl's -d that tolvane passes on: those with which
// smartctl only reads the drive.
#pragma once

#include <string_view>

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
