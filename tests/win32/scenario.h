/* The calls that the Linux library and vantrel.dll must answer alike.
 *
 * Both builds run one table of export calls (scenario.c) and write, per call, its return,
 * its outputs and the sizes and digests of the files it wrote into a transcript; run_wine.sh
 * compares the Windows transcript with the Linux one byte for byte. An export that lands
 * joins the table. */
#ifndef VANTREL_TESTS_WIN32_SCENARIO_H
#define VANTREL_TESTS_WIN32_SCENARIO_H

#include <stdio.h>

#include "vantrel.h"

/* The fourteen exports in ordinal order: the first has ordinal 1. */
#define VANTREL_EXPORTS(X)                                                                                    \
    X(dllInit) X(dllFree) X(analyse1) X(optimize1) X(analyse2) X(optimize2) X(analyse3) X(optimize3)         \
    X(Cmyk2Lab_Double) X(analyse4) X(Cmykrgb2Lab_Double) X(optimize4) X(RGB2Lab_Double) X(mergeMCHintoCMYK)
#define VANTREL_EXPORT_COUNT 14

/* The exports with the types of the public header, by name or by position (a loader fills
 * the slots; a linked host assigns the names). */
#define VANTREL_API_FIELD(name) __typeof__(name)* name;
typedef union VantrelApi {
    struct {
        VANTREL_EXPORTS(VANTREL_API_FIELD)
    };
    void (*slot[VANTREL_EXPORT_COUNT])(void);
} VantrelApi;

extern const char* const kVantrelExportNames[VANTREL_EXPORT_COUNT];

/* Folders, each with its trailing separator, in the form the platform's C library opens. */
typedef struct ScenarioPaths {
    const char* work;     /* an empty folder of this run's own */
    const char* fixtures; /* the Argyll-built test profiles (FOGRA39L.icc, TR003.icc, ink-7CLR.icc) */
    const char* colour;   /* the system's ICC folder (sRGB.icc, the FOGRA and TR measurement files) */
} ScenarioPaths;

/* Runs every row and writes the transcript to out. Returns the number of rows whose return
 * differed from the one the table expects. */
int RunScenario(const VantrelApi* api, const ScenarioPaths* paths, FILE* out);

#endif
