#pragma once

namespace vantrel {
class CProfil;
}

namespace vantrel::bench_reference {

// The analyse1 search as it was (see the .cpp): the same arguments as vantrel::Analyse1Search.
void Analyse1SearchBefore(CProfil& profile, const double* target, const double* start, double& deltaE,
                          bool lightnessRule, double* result);

}  // namespace vantrel::bench_reference
