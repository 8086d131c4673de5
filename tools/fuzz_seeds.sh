#!/bin/sh
# Builds the fuzz targets' seed corpora from the real data the tests use, into $1/<target>/:
# the installed profiles (below a size limit) and the Argyll-built fixtures for the profile
# targets, slices of the FOGRA and TR characterisation files for the CGATS target, and a few
# parameter files. Never committed: make fuzz rebuilds them.
set -eu
out=$1
fixtures=${2:-}
icc_dir=/usr/share/color/icc
mkdir -p "$out/icc_profile_fuzz" "$out/profile_writer_fuzz" "$out/cgats_fuzz" "$out/parameter_file_fuzz"

n=0
for f in $(find "$icc_dir" /usr/share/ghostscript -iname '*.ic[cm]' -size -300k 2>/dev/null) \
         $( [ -n "$fixtures" ] && ls "$fixtures"/*.icc 2>/dev/null | grep -v 7CLR ); do
    n=$((n + 1))
    cp "$f" "$out/icc_profile_fuzz/$n-$(basename "$f")"
    cp "$f" "$out/profile_writer_fuzz/$n-$(basename "$f")"
done

# Each chart whole, and cut to its first 12 and 60 patches (NUMBER_OF_SETS set to match).
for f in "$icc_dir"/*.ti3; do
    name=$(basename "$f" .ti3)
    cp "$f" "$out/cgats_fuzz/$name.ti3"
    for sets in 12 60; do
        awk -v sets="$sets" '
            /^NUMBER_OF_SETS/ { print "NUMBER_OF_SETS " sets; next }
            /^BEGIN_DATA\r?$/ { data = 1; print; next }
            /^END_DATA\r?$/ { data = 0; print; next }
            data { if (++row <= sets) print; next }
            { print }' "$f" >"$out/cgats_fuzz/$name-$sets.ti3"
    done
done

printf '# parameters\n1\n0\n250\n\n-3.7\n1e3\nx\n2\n' >"$out/parameter_file_fuzz/plain.txt"
printf '0\r\n1\r\n#\r\n7\r\n' >"$out/parameter_file_fuzz/crlf.txt"
echo "seeds: $(ls "$out/icc_profile_fuzz" | wc -l) profiles, $(ls "$out/cgats_fuzz" | wc -l) charts"
