#pragma once

// The first text a process measures waits for the font list, which reads every
// font file and configuration of the system, and the first picture it decodes
// waits for the picture decoders to load: together the slowest steps of a
// program's start. Started here, they run on another core while the program
// reads its settings and builds its widgets; whatever reaches them first
// waits only for the rest.
void startWarmUp();
