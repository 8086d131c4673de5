/* The scenario both builds run (see scenario.h): one table row per export call, one runner.
 * Per call the transcript shows the return, every int output (a value the library left alone
 * shows as -777, one record past a conversion's count shows a write beyond it), a digest of the
 * progress reports and the size and FNV-1a digest of each file the row names. Integers only, so
 * that the transcripts compare byte for byte whatever the platform's C library. */
#include "scenario.h"

#include <stdint.h>
#include <string.h>

#define VANTREL_NAME(name) #name,
const char* const kVantrelExportNames[VANTREL_EXPORT_COUNT] = {VANTREL_EXPORTS(VANTREL_NAME)};

/* A row's call: an export (its ordinal less one), on a null handle when NO_HANDLE is added;
 * or a step that prepares the work folder. */
#define VANTREL_CALL_ID(name) CALL_##name,
enum { VANTREL_EXPORTS(VANTREL_CALL_ID) COPY, WRITE, NO_HANDLE = 0x100 };
/* How many file or folder names each export takes, in ordinal order. */
static const int kPathArgs[VANTREL_EXPORT_COUNT] = {1, 0, 1, 1, 3, 1, 4, 1, 1, 4, 1, 2, 1, 3};

#define UNTOUCHED (-777)
#define MAX_RECORDS 16
/* optimize4 fills a host buffer with a three-input table of up to 33 points per side. */
#define TABLE_WORDS (13 + 3 * 33 * 33 * 33)

typedef struct Row {
    int call;           /* CALL_<export> (+ NO_HANDLE), COPY (arg[0] to arg[1]) or WRITE (arg[1] into arg[0]) */
    const char* arg[4]; /* "F:" a fixture, "C:" the colour folder, "W:" the work folder; else passed as is */
    int n;              /* a conversion's record count; an optimisation's option */
    const int* in;      /* a conversion's records; analyse1's Lab and seven device values */
    int rc;             /* the return both builds must give */
    const char* files;  /* files of the work folder digested after the call, separated by spaces */
} Row;

/* Lab x 1000, then seven device values x 1000 on the 0..255 scale. */
static const int kSearch[3][10] = {{50000, 0, 0, 127500, 127500, 127500, 0, 0, 0, 0},
                                   {60000, 40000, 20000, 0, 127500, 127500, 0, 0, 0, 0},
                                   {30000, -20000, -30000, 200000, 100000, 50000, 100000, 0, 0, 0}};
static const int kCmyk[] = {0,   0,   0,   0,   100, 0,   0,   0,   0,  100, 0,  0,  0,  0,  100, 0,
                            0,   0,   0,   100, 100, 100, 100, 100, 50, 50,  50, 50, 25, 75, 10,  0,
                            100, 100, 0,   0,   0,   100, 100, 0,   100, 0,  100, 0,  30, 60, 90,  20};
static const int kRgb[] = {0,   0,   0,   255, 255, 255, 255, 0,   0,   0,   255, 0,   0,   0,   255,
                           128, 128, 128, 255, 255, 0,   0,   255, 255, 255, 0,   255, 200, 100, 50};
/* CMYK and the three extra inks in percent: paper, solids, mixes. */
static const int kSeven[] = {0, 0, 0, 0, 0, 0, 0,  100, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 100, 0, 0,
                             0, 0, 0, 0, 0, 100, 0,  0, 0, 0, 0, 0, 0, 100,  50, 50, 50, 50, 0, 0, 0,
                             20, 0, 0, 10, 60, 30, 0,  0, 40, 0, 0, 0, 0, 80};

#define IDENTITY_FILES(p) p "neutral.3cc " p "cmyk2cmyk5neutral.mcc " p "cmykog2cmykog5neutral.mcc " \
                          p "cmykrgb2cmykrgb5neutral.mcc"
#define CHART "CGATS.17\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K LAB_L LAB_A LAB_B\n" \
              "END_DATA_FORMAT\nNUMBER_OF_SETS 5\nBEGIN_DATA\n"
/* Patches of the press chart in reverse order, a subset of them. */
#define SHUFFLED CHART "1 100 0 100 0 47 -65 25\n2 0 0 0 100 18 1 1\n3 0 40 0 0 76 26 -7\n4 0 10 0 0 91 6 -4\n" \
                       "5 0 0 0 0 95 0 -2\nEND_DATA\n"
/* Calibration runs through the identity link: the node 50/25/0/0 got worse by 0.3. */
#define LINK_CHART CHART "1 0 0 0 0 95 0 0\n2 50 25 0 0 50 0 0\n3 25 0 0 0 50 0 0\n4 10 0 0 0 60 0 0\n" \
                         "5 0 0 0 50 40 0 0\nEND_DATA\n"
#define LINK_RUN1 CHART "1 0 0 0 0 95 0 0\n2 48 27 0 0 50 0 0\n3 25 0 0 0 50 0 0\n4 10 0 0 0 60 0 0\n" \
                        "5 0 0 0 50 40 0 0\nEND_DATA\n"
#define LINK_RUN2 CHART "1 0 0 0 0 95 0 0\n2 50 25 0 0 50 0.3 0\n3 25 0 0 0 50 0.2 0\n4 10 0 0 0 60 0 0\n" \
                        "5 0 0 0 50 40 0 0\nEND_DATA\n"
/* Calibration runs that optimize4 corrects with FOGRA39L as the printer model. */
#define O4_CHART CHART "1 0 0 0 0 95 0 -2\n2 50 25 0 0 52 28 -20\n3 25 0 0 0 80 -15 -20\n4 0 100 100 0 47 68 48\n" \
                       "5 0 0 0 50 64 0 0\nEND_DATA\n"
#define O4_RUN1 CHART "1 0 0 0 0 95 0 -2\n2 50 25 0 0 49 31 -24\n3 25 0 0 0 77 -17 -22\n4 0 100 100 0 45 70 45\n" \
                      "5 0 0 0 50 62 0 0\nEND_DATA\n"
#define O4_RUN2 CHART "1 0 0 0 0 95 0 -2\n2 50 25 0 0 51 29 -21\n3 25 0 0 0 79 -16 -21\n4 0 100 100 0 46 69 47\n" \
                      "5 0 0 0 50 63 0 0\nEND_DATA\n"

/* A dllInit row frees the handle before it; the rows after it use the new one. Every job that
 * sets the tool object's switches starts on a fresh handle and works on copies. */
static const Row kRows[] = {
    /* dllInit writes the identity profiles into its folder, a prefix of their names. */
    {CALL_dllInit, {NULL}, 0, NULL, 0, NULL},
    {CALL_dllInit, {""}, 0, NULL, 0, NULL},
    {CALL_dllInit, {"W:"}, 0, NULL, 0, IDENTITY_FILES("")},
    {CALL_dllInit, {"W:prefix-"}, 0, NULL, 0, IDENTITY_FILES("prefix-")},
    /* A null handle is refused and the outputs are left alone. */
    {CALL_dllFree | NO_HANDLE, {NULL}, 0, NULL, 0, NULL},
    {CALL_analyse1 | NO_HANDLE, {"p.icc"}, 0, kSearch[0], 1, NULL},
    {CALL_optimize1 | NO_HANDLE, {"p.icc"}, 0, NULL, 1, NULL},
    {CALL_analyse2 | NO_HANDLE, {"i.isd", "o.it8", "m.it8"}, 0, NULL, 1, NULL},
    {CALL_optimize2 | NO_HANDLE, {"o.icc"}, 0, NULL, 1, NULL},
    {CALL_analyse3 | NO_HANDLE, {"p.icc", "o.3cc", "r.it8", "m.it8"}, 0, NULL, 1, NULL},
    {CALL_optimize3 | NO_HANDLE, {"o.3cc"}, 0, NULL, 1, NULL},
    {CALL_Cmyk2Lab_Double | NO_HANDLE, {"F:FOGRA39L.icc"}, 1, kCmyk, -1, NULL},
    {CALL_analyse4 | NO_HANDLE, {"p.icc", "r.icc", "r.it8", "m.it8"}, 0, NULL, 1, NULL},
    {CALL_Cmykrgb2Lab_Double | NO_HANDLE, {"F:ink-7CLR.icc"}, 1, kSeven, -1, NULL},
    {CALL_optimize4 | NO_HANDLE, {"o.mcc", ""}, 0, NULL, 1, NULL},
    {CALL_RGB2Lab_Double | NO_HANDLE, {"C:sRGB.icc"}, 1, kRgb, -1, NULL},
    {CALL_mergeMCHintoCMYK | NO_HANDLE, {"r.icc", "p.icc", "o.icc"}, 0, NULL, 1, NULL},
    /* Conversions: a missing profile name is refused; records of CMYK, RGB and seven inks. */
    {CALL_dllInit, {NULL}, 0, NULL, 0, NULL},
    {CALL_Cmyk2Lab_Double, {""}, 1, kCmyk, -1, NULL},
    {CALL_RGB2Lab_Double, {NULL}, 1, kRgb, -1, NULL},
    {CALL_Cmykrgb2Lab_Double, {""}, 1, kSeven, -1, NULL},
    {CALL_Cmyk2Lab_Double, {"F:FOGRA39L.icc"}, 12, kCmyk, 0, NULL},
    {CALL_Cmyk2Lab_Double, {"F:FOGRA39L.icc"}, 0, kCmyk, 0, NULL},
    {CALL_Cmyk2Lab_Double, {"F:TR003.icc"}, 12, kCmyk, 0, NULL},
    {CALL_Cmyk2Lab_Double, {"F:TR003.icc"}, 0, kCmyk, 0, NULL},
    {CALL_RGB2Lab_Double, {"C:sRGB.icc"}, 10, kRgb, 0, NULL},
    {CALL_Cmykrgb2Lab_Double, {"F:ink-7CLR.icc"}, 8, kSeven, 0, NULL},
    /* The device values that reproduce a wanted colour, from a start point. */
    {CALL_dllInit, {NULL}, 0, NULL, 0, NULL},
    {CALL_analyse1, {"F:FOGRA39L.icc"}, 0, kSearch[0], 0, NULL},
    {CALL_analyse1, {"F:FOGRA39L.icc"}, 0, kSearch[1], 0, NULL},
    {CALL_analyse1, {"F:FOGRA39L.icc"}, 0, kSearch[2], 0, NULL},
    /* A measurement through the identity 3CC: the file written beside it and its copy. */
    {COPY, {"C:TR003.ti3", "W:meas.ti3"}, 0, NULL, 0, NULL},
    {CALL_dllInit, {"W:"}, 0, NULL, 0, NULL},
    {CALL_analyse2, {"W:neutral.3cc", "W:analyse2-out.it8", "W:meas.ti3"}, 0, NULL, 0,
     "meas.ti3isd.it8 analyse2-out.it8"},
    /* The seven-ink test reference folded into FOGRA39L. */
    {CALL_dllInit, {NULL}, 0, NULL, 0, NULL},
    {CALL_mergeMCHintoCMYK, {"F:ink-7CLR.icc", "F:FOGRA39L.icc", "W:merged.icc"}, 0, NULL, 0, "merged.icc"},
    /* A proof against its press data, against a reference simulated from a profile, through the
     * identity 3CC, the repeatability of one chart, a shuffled subset of the press chart. */
    {COPY, {"C:FOGRA39L.ti3", "W:proof-ref.ti3"}, 0, NULL, 0, NULL},
    {COPY, {"C:FOGRA40L.ti3", "W:proof-meas.ti3"}, 0, NULL, 0, NULL},
    {COPY, {"F:FOGRA39L.icc", "W:proof-ref.icc"}, 0, NULL, 0, NULL},
    {WRITE, {"W:proof-shuffled.it8", SHUFFLED}, 0, NULL, 0, NULL},
    {CALL_dllInit, {"W:"}, 0, NULL, 0, NULL},
    {CALL_analyse4, {"F:FOGRA39L.icc", "", "W:proof-ref.ti3", "W:proof-meas.ti3"}, 0, NULL, 0, NULL},
    {CALL_dllInit, {"W:"}, 0, NULL, 0, NULL},
    {CALL_analyse4, {"F:FOGRA39L.icc", "W:proof-ref.icc", "", "W:proof-meas.ti3"}, 0, NULL, 0, "proof-ref.icc.it8"},
    {CALL_dllInit, {"W:"}, 0, NULL, 0, NULL},
    {CALL_analyse3, {"", "W:neutral.3cc", "W:proof-ref.ti3", "W:proof-meas.ti3"}, 0, NULL, 0, NULL},
    {CALL_dllInit, {"W:"}, 0, NULL, 0, NULL},
    {CALL_analyse3, {"", "", "", "W:proof-meas.ti3"}, 0, NULL, 0, NULL},
    {CALL_dllInit, {"W:"}, 0, NULL, 0, NULL},
    {CALL_analyse4, {"", "", "W:proof-ref.ti3", "W:proof-shuffled.it8"}, 0, NULL, 0, "proof-ref.ti3.$$$"},
    /* Two calibration runs through a copy of the identity link, on one handle. */
    {COPY, {"W:cmyk2cmyk5neutral.mcc", "W:proof-link.mcc"}, 0, NULL, 0, NULL},
    {WRITE, {"W:proof-chart.it8", LINK_CHART}, 0, NULL, 0, NULL},
    {WRITE, {"W:proof_cal1.it8", LINK_RUN1}, 0, NULL, 0, NULL},
    {WRITE, {"W:proof_cal2.it8", LINK_RUN2}, 0, NULL, 0, NULL},
    {CALL_dllInit, {"W:"}, 0, NULL, 0, NULL},
    {CALL_analyse3, {"", "W:proof-link.mcc", "W:proof-chart.it8", "W:proof_cal1.it8"}, 0, NULL, 0, NULL},
    {CALL_analyse3, {"", "W:proof-link.mcc", "W:proof-chart.it8", "W:proof_cal2.it8"}, 0, NULL, 0,
     "proof_cal2.it8_merged.it8 proof-link.mcc"},
    /* The output-profile optimisation writes its table back into a copy of TR003 (colprof -ql). */
    {COPY, {"F:TR003.icc", "W:optimize1-TR003.icc"}, 0, NULL, 0, NULL},
    {CALL_dllInit, {NULL}, 0, NULL, 0, NULL},
    {CALL_optimize1, {"W:optimize1-TR003.icc"}, 0, NULL, 0, "optimize1-TR003.icc"},
    /* Calibration runs analysed, then corrected in the link by optimize4; then optimize4 on a copy
     * of the identity 3CC, whose table also fills the host's buffer. */
    {COPY, {"W:cmyk2cmyk5neutral.mcc", "W:o4-link.mcc"}, 0, NULL, 0, NULL},
    {COPY, {"W:neutral.3cc", "W:o4-neutral.3cc"}, 0, NULL, 0, NULL},
    {WRITE, {"W:o4-chart.it8", O4_CHART}, 0, NULL, 0, NULL},
    {WRITE, {"W:o4_cal1.it8", O4_RUN1}, 0, NULL, 0, NULL},
    {WRITE, {"W:o4_cal2.it8", O4_RUN2}, 0, NULL, 0, NULL},
    {CALL_dllInit, {"W:"}, 0, NULL, 0, NULL},
    {CALL_analyse3, {"", "W:o4-link.mcc", "W:o4-chart.it8", "W:o4_cal1.it8"}, 0, NULL, 0, NULL},
    {CALL_optimize4, {"W:o4-link.mcc", "F:FOGRA39L.icc"}, 1, NULL, 0, "o4-link.mcc"},
    {CALL_analyse3, {"", "W:o4-link.mcc", "W:o4-chart.it8", "W:o4_cal2.it8"}, 0, NULL, 0, NULL},
    {CALL_optimize4, {"W:o4-link.mcc", "F:FOGRA39L.icc"}, 1, NULL, 0, "o4-link.mcc"},
    {CALL_dllInit, {"W:"}, 0, NULL, 0, NULL},
    {CALL_optimize4, {"W:o4-neutral.3cc", ""}, 0, NULL, 0, NULL},
    /* analyse4 leaves FOGRA40L measured against FOGRA39L in the tool object (the proof copies,
     * which no row changes); optimize2 writes a corrected copy of TR003, optimize3 corrects a copy
     * of the identity 3CC. */
    {COPY, {"F:TR003.icc", "W:paper.icc"}, 0, NULL, 0, NULL},
    {COPY, {"W:neutral.3cc", "W:opt3-correction.3cc"}, 0, NULL, 0, NULL},
    {CALL_dllInit, {"W:"}, 0, NULL, 0, NULL},
    {CALL_analyse4, {"W:paper.icc", "W:proof-ref.icc", "W:proof-ref.ti3", "W:proof-meas.ti3"}, 0, NULL, 0, NULL},
    {CALL_optimize2, {"W:opt2-out.icc"}, 0, NULL, 0, "opt2-out.icc"},
    {CALL_dllInit, {"W:"}, 0, NULL, 0, NULL},
    {CALL_analyse4, {"W:paper.icc", "W:proof-ref.icc", "W:proof-ref.ti3", "W:proof-meas.ti3"}, 0, NULL, 0, NULL},
    {CALL_optimize3, {"W:opt3-correction.3cc"}, 0, NULL, 0, "opt3-correction.3cc proof-ref.icc proof-ref.ti3 paper.icc"},
};

typedef struct Digest {
    uint64_t hash;
    unsigned long count;
} Digest;

static void DigestReset(Digest* d) {
    d->hash = 14695981039346656037u; /* FNV-1a, 64 bit */
    d->count = 0;
}

static void DigestBytes(Digest* d, const void* data, size_t n) {
    for (size_t i = 0; i < n; ++i) d->hash = (d->hash ^ ((const unsigned char*)data)[i]) * 1099511628211u;
}

static void PrintDigest(FILE* out, const Digest* d) {
    fprintf(out, "%08lx%08lx\n", (unsigned long)(d->hash >> 32), (unsigned long)(d->hash & 0xFFFFFFFFu));
}

/* The progress reports of one call: how many, and a digest of their texts and steps. The
 * callback has no context argument, so the tally lives here. */
static Digest g_progress;

static int VANTREL_CALL OnProgress(const char* text, int step, int steps) {
    ++g_progress.count;
    if (text) DigestBytes(&g_progress, text, strlen(text) + 1);
    DigestBytes(&g_progress, &step, sizeof step);
    DigestBytes(&g_progress, &steps, sizeof steps);
    return 0;
}

/* Size and digest of a work-folder file. Measurement files are digested without their carriage
 * returns (Windows ends their lines with CR LF); profiles byte for byte. */
static void FileLine(FILE* out, const char* path, const char* name, size_t length) {
    FILE* f = fopen(path, "rb");
    fprintf(out, "file %.*s ", (int)length, name);
    if (!f) {
        fprintf(out, "missing\n");
        return;
    }
    const char* ext = name + length - 4;
    int text = length > 4 && (!strncmp(ext, ".it8", 4) || !strncmp(ext, ".ti3", 4) || !strncmp(ext, ".$$$", 4));
    Digest d;
    DigestReset(&d);
    unsigned char buffer[65536];
    size_t got;
    long size = 0;
    while ((got = fread(buffer, 1, sizeof buffer, f)) > 0) {
        size_t kept = 0;
        for (size_t i = 0; i < got; ++i)
            if (!text || buffer[i] != '\r') buffer[kept++] = buffer[i];
        DigestBytes(&d, buffer, kept);
        size += (long)kept;
    }
    fclose(f);
    fprintf(out, "size=%ld fnv1a=", size);
    PrintDigest(out, &d);
}

/* COPY and WRITE: 0 when the work-folder file is written. */
static int Prepare(const char* to, const char* from, const char* text) {
    FILE* in = from ? fopen(from, "rb") : NULL;
    FILE* out = fopen(to, "wb");
    int ok = out && (in || text);
    if (ok && text) ok = fputs(text, out) >= 0;
    unsigned char buffer[65536];
    size_t got;
    while (ok && in && (got = fread(buffer, 1, sizeof buffer, in)) > 0) ok = fwrite(buffer, 1, got, out) == got;
    if (in) fclose(in);
    if (out && fclose(out) != 0) ok = 0;
    return ok ? 0 : 1;
}

static const char* Resolve(const ScenarioPaths* paths, const char* arg, char* path, size_t size) {
    if (!arg || strlen(arg) < 2 || arg[1] != ':' || !strchr("FCW", arg[0])) return arg;
    const char* dir = arg[0] == 'F' ? paths->fixtures : arg[0] == 'C' ? paths->colour : paths->work;
    snprintf(path, size, "%s%s", dir, arg + 2);
    return path;
}

static int Run(const VantrelApi* api, const ScenarioPaths* paths, const Row* row, void** handle, FILE* out) {
    static int lab[3 * MAX_RECORDS], xyz[3 * MAX_RECORDS];
    static unsigned short table[TABLE_WORDS];
    char path[4][1024];
    const char* a[4];
    for (int i = 0; i < 4; ++i) a[i] = Resolve(paths, row->arg[i], path[i], sizeof path[i]);
    const int call = row->call & ~NO_HANDLE;
    void* h = row->call & NO_HANDLE ? NULL : *handle;
    int o[10], outputs = 0, rc = 0;
    const int channels = call == CALL_Cmyk2Lab_Double      ? 4
                         : call == CALL_RGB2Lab_Double     ? 3
                         : call == CALL_Cmykrgb2Lab_Double ? 7
                                                           : 0;
    for (int i = 0; i < 10; ++i) o[i] = UNTOUCHED;
    for (int i = 0; i < 3 * MAX_RECORDS; ++i) lab[i] = xyz[i] = UNTOUCHED;
    for (int i = 0; i < TABLE_WORDS; ++i) table[i] = 0xEEEE;
    DigestReset(&g_progress);
    if (channels && (row->n < 0 || row->n >= MAX_RECORDS)) return 1; /* one record past the count must fit */
    if (call == CALL_dllInit && *handle) {
        rc = api->dllFree(*handle);
        fprintf(out, "dllFree = %d\n", rc);
        *handle = NULL;
        if (rc != 0) return 1;
    }
    switch (call) {
        case COPY: return Prepare(a[1], a[0], NULL);
        case WRITE: return Prepare(a[0], NULL, row->arg[1]);
        case CALL_dllInit: rc = api->dllInit(OnProgress, handle, a[0]), o[0] = *handle != NULL, outputs = 1; break;
        case CALL_dllFree: rc = api->dllFree(h); break;
        case CALL_analyse1:
            memcpy(o, row->in, sizeof o);
            rc = api->analyse1(h, a[0], o, o + 3), outputs = 10;
            break;
        case CALL_optimize1: rc = api->optimize1(h, a[0], &o[0], &o[1]), outputs = 2; break;
        case CALL_analyse2: rc = api->analyse2(h, a[0], a[1], a[2], &o[0], &o[1]), outputs = 2; break;
        case CALL_optimize2: rc = api->optimize2(h, a[0], &o[0], &o[1], row->n), outputs = 2; break;
        case CALL_analyse3: rc = api->analyse3(h, a[0], a[1], a[2], a[3], &o[0], &o[1]), outputs = 2; break;
        case CALL_optimize3: rc = api->optimize3(h, a[0], &o[0], &o[1], row->n), outputs = 2; break;
        case CALL_analyse4: rc = api->analyse4(h, a[0], a[1], a[2], a[3], o, o + 1, o + 2, o + 3), outputs = 4; break;
        case CALL_optimize4: rc = api->optimize4(h, a[0], &o[0], &o[1], table, a[1], row->n), outputs = 2; break;
        case CALL_mergeMCHintoCMYK: rc = api->mergeMCHintoCMYK(h, a[0], a[1], a[2]); break;
        case CALL_Cmyk2Lab_Double: rc = api->Cmyk2Lab_Double(h, a[0], row->n, row->in, 0, lab, 0, xyz); break;
        case CALL_RGB2Lab_Double: rc = api->RGB2Lab_Double(h, a[0], row->n, row->in, 0, lab, 0, xyz); break;
        case CALL_Cmykrgb2Lab_Double: rc = api->Cmykrgb2Lab_Double(h, a[0], row->n, row->in, 0, lab, 0, xyz); break;
    }

    const char* first = row->call & NO_HANDLE ? "null handle" : call == CALL_dllInit ? "progress" : "handle";
    fprintf(out, "%s(%s", kVantrelExportNames[call], first);
    for (int i = 0; i < kPathArgs[call]; ++i)
        if (row->arg[i])
            fprintf(out, ", \"%s\"", row->arg[i]);
        else
            fputs(", null", out);
    if (channels || call == CALL_optimize2 || call == CALL_optimize3 || call == CALL_optimize4)
        fprintf(out, ", %d", row->n);
    fprintf(out, ") = %d", rc);
    for (int i = 0; i < outputs; ++i) fprintf(out, "%s %d", i ? "" : " out", o[i]);
    fprintf(out, "\n  progress calls=%lu digest=", g_progress.count);
    PrintDigest(out, &g_progress);
    /* One record past the count shows whether the library wrote beyond it. */
    for (int r = 0; channels && r <= row->n && r < MAX_RECORDS; ++r) {
        fprintf(out, "  in");
        for (int c = 0; c < channels && r < row->n; ++c) fprintf(out, " %d", row->in[r * channels + c]);
        fprintf(out, " -> lab %d %d %d xyz %d %d %d\n", lab[3 * r], lab[3 * r + 1], lab[3 * r + 2], xyz[3 * r],
                xyz[3 * r + 1], xyz[3 * r + 2]);
    }
    if (call == CALL_optimize4) {
        Digest d;
        DigestReset(&d);
        for (int i = 0; i < TABLE_WORDS; ++i) {
            const unsigned char be[2] = {(unsigned char)(table[i] >> 8), (unsigned char)(table[i] & 0xFF)};
            DigestBytes(&d, be, 2);
        }
        fprintf(out, "  buffer words=%d digest=", TABLE_WORDS);
        PrintDigest(out, &d);
    }
    for (const char* f = row->files; f && *f; f += strspn(f, " ")) {
        size_t length = strcspn(f, " ");
        snprintf(path[0], sizeof path[0], "%s%.*s", paths->work, (int)length, f);
        FileLine(out, path[0], f, length);
        f += length;
    }
    return rc != row->rc;
}

int RunScenario(const VantrelApi* api, const ScenarioPaths* paths, FILE* out) {
    void* handle = NULL;
    int failures = 0;
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        if (Run(api, paths, &kRows[i], &handle, out)) {
            fprintf(stderr, "FAILED: row %u (%s) did not return %d\n", (unsigned)i,
                    kRows[i].call >= COPY && kRows[i].call < NO_HANDLE ? "setup"
                                                                       : kVantrelExportNames[kRows[i].call & 0xFF],
                    kRows[i].rc);
            ++failures;
        }
    }
    if (handle) {
        int rc = api->dllFree(handle);
        fprintf(out, "dllFree = %d\n", rc);
        failures += rc != 0;
    }
    fflush(out);
    return failures;
}
