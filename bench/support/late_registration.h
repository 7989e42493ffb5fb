#pragma once
// Cases whose names come from what the program reads at run time (the operator catalogue
// in the resources): a file hands its registering function over at static initialisation,
// and main calls each once the program runs, before the command line picks the cases.

namespace qm_bench
{

using LateRegistration = void (*)();

// Keeps `registration` for main; returns true so that it can initialise a static.
bool addLateRegistration(LateRegistration registration);

// Calls every kept registration once, in the order they were kept.
void runLateRegistrations();

} // namespace qm_bench
