// The conversion of a report's health section into table rows.
#pragma once

#include "ata.h"
#include "text.h"

// How a conversion ended.
enum cvres {
  cvend,   // the section ended at its empty line
  cveof,   // the report ended first
  cvread,  // reading failed; in->err holds errno
  cvwrite, // writing to out failed; errno holds the reason
};

// The line that opens the health section starts with this.
extern const char kmarker[];

// Converts every attribute line of in's health section into a row on the
// file descriptor out, and stops after the section. Rows are numbered from
// 1, or with a non-null a made in the ATA view into a. Prints no header.
// Rows go out in blocks, and all rows made so far before in is read again.
cvres convert(lnrd *in, int out, ata *a);
