#!/usr/bin/env bash
# Backs up a department database with pg_dump in its custom format into a
# folder, as "DBNAME-YYYYMMDD-HHMMSS.dump", and keeps the newest N of them.
# The dump is written under a temporary name, flushed and renamed, so a
# failed or interrupted run leaves no partial dump under a dump's name.
#
#   bash scripts/department-backup.sh --address postgresql://ROLE@HOST:PORT/DBNAME
#        --folder DIR [--keep N] [--pg-bin DIR]
#
#   --address A   the address the workstations type in (no password in it)
#   --folder DIR  where the dumps go (must exist: a backup disk that is not
#                 mounted is a failure, never the system disk instead)
#   --keep N      dumps kept, the newest (default 14)
#   --pg-bin DIR  the folder of pg_dump (default: pg_dump on PATH)
#
# The password comes from libpq's password file (~/.pgpass, or the file
# PGPASSFILE names) or from PGPASSWORD in the environment, never from the
# command line. To restore a dump, into a new empty database:
#
#   createdb -O ROLE -E UTF8 -T template0 NEWDB        (as the postgres user)
#   pg_restore --no-owner --dbname=postgresql://ROLE@HOST:PORT/NEWDB FILE.dump
#   wolanws-tool db-check postgresql://ROLE@HOST:PORT/NEWDB
set -euo pipefail

die() {
  echo "department-backup: $*" >&2
  exit 1
}

# The whole text above, how to restore included, for --help and for a
# wrong call.
usage() {
  sed -n '2,22p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

address=""
folder=""
keep=14
pg_bin=""
while [ $# -gt 0 ]; do
  case "$1" in
    --address) [ $# -ge 2 ] || usage; address=$2; shift 2 ;;
    --folder) [ $# -ge 2 ] || usage; folder=$2; shift 2 ;;
    --keep) [ $# -ge 2 ] || usage; keep=$2; shift 2 ;;
    --pg-bin) [ $# -ge 2 ] || usage; pg_bin=$2; shift 2 ;;
    -h|--help) usage ;;
    *) usage ;;
  esac
done
[ -n "$address" ] && [ -n "$folder" ] || usage
[[ "$keep" =~ ^[1-9][0-9]{0,3}$ ]] || die "--keep takes a number from 1 to 9999"

# The workstations' address form only, so the name of the dump is plain and
# no password can ride along in the address.
re='^postgresql://([A-Za-z_][A-Za-z0-9_]*)@([A-Za-z0-9.:_-]+|\[[0-9A-Fa-f:]+\]):([0-9]{1,5})/([A-Za-z_][A-Za-z0-9_]*)$'
[[ "$address" =~ $re ]] || die "the address must read postgresql://ROLE@HOST:PORT/DBNAME (no password)"
database=${BASH_REMATCH[4]}
[ -d "$folder" ] || die "the folder $folder does not exist"

pg_dump=pg_dump
[ -z "$pg_bin" ] || pg_dump="$pg_bin/pg_dump"
command -v "$pg_dump" >/dev/null || die "pg_dump not found (install postgresql-client-15)"

stamp=$(date +%Y%m%d-%H%M%S)
final="$folder/$database-$stamp.dump"
[ ! -e "$final" ] || die "$final exists already"
temporary="$folder/.$database-$stamp.dump.$$.tmp"
trap 'rm -f "$temporary"' EXIT

# No prompt: without a stored password the run fails instead of waiting.
"$pg_dump" --no-password --format=custom --file="$temporary" --dbname="$address" \
  || die "pg_dump failed; no dump was made"
sync "$temporary" || die "cannot flush $temporary"
mv -f "$temporary" "$final"
sync "$folder" 2>/dev/null || true
trap - EXIT

# The oldest beyond N go; only this database's dumps are looked at (the
# stamp sorts as text in time order).
mapfile -t dumps < <(find "$folder" -maxdepth 1 -type f -regextype posix-extended \
  -regex ".*/$database-[0-9]{8}-[0-9]{6}\.dump" -printf '%f\n' | LC_ALL=C sort)
remove=$(( ${#dumps[@]} - keep ))
for (( i = 0; i < remove; i++ )); do
  rm -f -- "$folder/${dumps[$i]}"
done

echo "$final"
