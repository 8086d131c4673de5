/* The Linux side of the Windows comparison, and a C host that compiles against vantrel.h and
 * links libvantrel.so: runs the scenario and writes the transcript vantrel.dll must reproduce.
 *   vantrel_win32_reference WORKDIR/ FIXTUREDIR/ COLOURDIR/ TRANSCRIPT */
#include "scenario.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: %s WORKDIR/ FIXTUREDIR/ COLOURDIR/ TRANSCRIPT\n", argv[0]);
        return 2;
    }
    VantrelApi api;
#define VANTREL_LINKED(name) api.name = name;
    VANTREL_EXPORTS(VANTREL_LINKED)
    const ScenarioPaths paths = {argv[1], argv[2], argv[3]};
    FILE* out = fopen(argv[4], "wb");
    if (!out) {
        fprintf(stderr, "cannot write %s\n", argv[4]);
        return 2;
    }
    int failures = RunScenario(&api, &paths, out);
    if (fclose(out) != 0 || failures) fprintf(stderr, "reference run: %d rows failed\n", failures);
    return failures ? 1 : 0;
}
