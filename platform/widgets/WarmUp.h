#pragma once

// The first text a process measures waits for the font list, which reads every
// font file and configuration of the system: the slowest step of a program's
// start. Started here, it runs on another core while the program reads its
// settings, decodes its pictures and builds its widgets; the first text
// measured waits only for the rest.
void startWarmUp();
