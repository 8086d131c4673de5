/* A 32-bit Windows host: it loads vantrel.dll the way the real host does, resolves every export
 * by name and by ordinal, copies the embedded profiles out of its resources and runs the
 * scenario; run_wine.sh compares the transcript and the copies with the Linux build's.
 *   vantrel_win32_host WORK/ FIXTUREDIR/ COLOURDIR/ TRANSCRIPT */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <stdio.h>

#include "scenario.h"

static int g_failed;

static void Expect(int ok, const char* what, const char* detail) {
    if (!ok) printf("FAILED: %s%s%s\n", what, detail ? ": " : "", detail ? detail : ""), ++g_failed;
}

/* Every export under its plain name (no leading underscore, no stdcall @N) and under its ordinal,
 * both the same address, and nothing past the fourteenth ordinal. */
static int ResolveExports(HMODULE module, VantrelApi* api) {
    for (int i = 0; i < VANTREL_EXPORT_COUNT; ++i) {
        const char* name = kVantrelExportNames[i];
        FARPROC byName = GetProcAddress(module, name);
        Expect(byName != NULL, "export found by name", name);
        Expect(GetProcAddress(module, MAKEINTRESOURCEA(i + 1)) == byName, "its ordinal gives the named export", name);
        api->slot[i] = (void (*)(void))byName;
        if (!byName) return 0;
    }
    Expect(GetProcAddress(module, MAKEINTRESOURCEA(VANTREL_EXPORT_COUNT + 1)) == NULL, "no fifteenth ordinal", NULL);
    Expect(GetProcAddress(module, "_dllInit") == NULL && GetProcAddress(module, "dllInit@12") == NULL &&
               GetProcAddress(module, "_dllInit@12") == NULL,
           "no decorated export names", NULL);
    return 1;
}

/* The identity profiles are resources of type "ICCPROFILE", ids 102 to 105: each is written to
 * WORK/resource-<name>, which run_wine.sh compares with the file the Linux build's dllInit wrote. */
static void CopyResources(HMODULE module, const char* work) {
    static const char* const kNames[] = {"neutral.3cc", "cmyk2cmyk5neutral.mcc", "cmykog2cmykog5neutral.mcc",
                                         "cmykrgb2cmykrgb5neutral.mcc"};
    for (int i = 0; i < 4; ++i) {
        HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(102 + i), L"ICCPROFILE");
        HGLOBAL loaded = resource ? LoadResource(module, resource) : NULL;
        const void* data = loaded ? LockResource(loaded) : NULL;
        DWORD size = resource ? SizeofResource(module, resource) : 0;
        Expect(data != NULL && size > 0, "identity profile present as a resource", kNames[i]);
        char path[1024];
        snprintf(path, sizeof path, "%sresource-%s", work, kNames[i]);
        FILE* f = data ? fopen(path, "wb") : NULL;
        int written = f && fwrite(data, 1, size, f) == size;
        Expect((f && fclose(f) == 0) && written, "resource copied out", path);
    }
}

int main(int argc, char** argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: %s WORK/ FIXTUREDIR/ COLOURDIR/ TRANSCRIPT\n", argv[0]);
        return 2;
    }
    const ScenarioPaths paths = {argv[1], argv[2], argv[3]};
    /* By its plain name, as the real host does: found beside this program. */
    HMODULE module = LoadLibraryW(L"vantrel.dll");
    Expect(module != NULL, "LoadLibraryW(\"vantrel.dll\")", NULL);
    VantrelApi api;
    if (module && ResolveExports(module, &api)) {
        CopyResources(module, paths.work);
        FILE* out = fopen(argv[4], "wb");
        int failures = out ? RunScenario(&api, &paths, out) : 0;
        Expect(out && fclose(out) == 0 && failures == 0, "transcript written, every row's return as expected", NULL);
    }
    /* The library's own LoadLibraryW/FreeLibrary pairs must leave one reference: ours. */
    if (module) Expect(FreeLibrary(module) != 0, "FreeLibrary", NULL);
    Expect(GetModuleHandleW(L"vantrel.dll") == NULL, "vantrel.dll unloaded after the last FreeLibrary", NULL);
    printf("win32 host: %d failed\n", g_failed);
    return g_failed ? 1 : 0;
}
