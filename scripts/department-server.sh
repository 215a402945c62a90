#!/usr/bin/env bash
# Prepares a department database on this machine's PostgreSQL server (15 or
# later): a login role without special rights, a UTF8 database owned by it
# that nobody else may connect to, and the workstation's tables, made by
# wolanws-tool connecting as that role. Prints the address the workstations
# type in.
#
#   bash scripts/department-server.sh --role NAME --database NAME
#        [--host H] [--port P] [--tool PATH] [--no-schema] [--new-password]
#
#   --host H        name or address the workstations reach this server at
#                   (default 127.0.0.1, only for a workstation on this machine);
#                   the tables are made through it, which also proves that
#                   the server accepts the role's password there
#   --port P        the server's port (default 5432)
#   --tool PATH     wolanws-tool (default: build/wolanws-tool beside this
#                   script's folder, then wolanws-tool on PATH)
#   --no-schema     leave out the tables (make them later with
#                   wolanws-tool db-gen ADDRESS --exams 0)
#   --new-password  give an existing role a new password
#
# Run as root or as the postgres user; the superuser connects through the
# server's local socket (PGHOST may name its folder). The role's password is
# asked twice on the terminal, or taken from WOLAN_ROLE_PASSWORD for runs
# without one; it never goes on a command line. Running it again changes
# nothing that is already as asked.
set -euo pipefail

die() {
  echo "department-server: $*" >&2
  exit 1
}

usage() {
  sed -n '8,9p' "$0" | sed 's/^#//' >&2
  exit 2
}

script_dir=$(cd "$(dirname "$0")" && pwd)
role=""
database=""
host="127.0.0.1"
port="5432"
tool=""
schema=1
new_password=0
while [ $# -gt 0 ]; do
  case "$1" in
    --role) [ $# -ge 2 ] || usage; role=$2; shift 2 ;;
    --database) [ $# -ge 2 ] || usage; database=$2; shift 2 ;;
    --host) [ $# -ge 2 ] || usage; host=$2; shift 2 ;;
    --port) [ $# -ge 2 ] || usage; port=$2; shift 2 ;;
    --tool) [ $# -ge 2 ] || usage; tool=$2; shift 2 ;;
    --no-schema) schema=0; shift ;;
    --new-password) new_password=1; shift ;;
    *) usage ;;
  esac
done

# Names go into SQL as identifiers and into the address as they are, so only
# plain lower-case names are taken.
name_pattern='^[a-z_][a-z0-9_]{0,62}$'
[ -n "$role" ] && [ -n "$database" ] || usage
[[ $role =~ $name_pattern ]] || die "role name '$role': use a-z, 0-9 and _, not starting with a digit, at most 63 characters"
[[ $database =~ $name_pattern ]] || die "database name '$database': use a-z, 0-9 and _, not starting with a digit, at most 63 characters"
case "$role" in postgres | pg_*) die "role name '$role' is reserved" ;; esac
case "$database" in postgres | template0 | template1) die "database name '$database' is reserved" ;; esac
[[ $port =~ ^[0-9]{1,5}$ ]] && [ "$port" -ge 1 ] && [ "$port" -le 65535 ] || die "port '$port' is not a port number"
# A host name, an IPv4 address, or an IPv6 address in brackets as an
# address writes it.
[[ $host =~ ^[A-Za-z0-9]([A-Za-z0-9.-]{0,252})$ || $host =~ ^\[[0-9A-Fa-f:.]{2,45}\]$ ]] ||
  die "host '$host' is not a host name or address (IPv6 in brackets: [::1])"

address="postgresql://$role@$host:$port/$database"

# --- the superuser's psql -------------------------------------------------
command -v psql >/dev/null || die "psql is missing: install the package postgresql-client-15"
psql_version=$(psql --version | sed -E 's/^[^0-9]*([0-9]+).*/\1/')
[ "${psql_version:-0}" -ge 15 ] 2>/dev/null || die "psql $psql_version is too old: version 15 or later is needed"

if [ "$(id -u)" -eq 0 ]; then
  id postgres >/dev/null 2>&1 || die "there is no postgres user: is the package postgresql-15 installed?"
  runuser=$(PATH=$PATH:/usr/sbin:/sbin command -v runuser) || die "runuser is missing: install the package util-linux"
  as_postgres=("$runuser" -u postgres --)
elif [ "$(id -un)" = postgres ]; then
  as_postgres=()
else
  die "run this as root or as the postgres user"
fi

# Runs psql as the superuser on database $1, the SQL on stdin, the further
# arguments (-v name=value) after. Values reach the SQL only as psql
# variables, quoted by psql (:'name' as a text, :"name" as a name). From /,
# which the postgres user may read.
superuser_psql() {
  local db=$1
  shift
  (cd / && env -u PGPASSWORD -u PGUSER -u PGDATABASE -u PGSERVICE -u PGOPTIONS \
    "${as_postgres[@]}" psql -X -q -A -t -v ON_ERROR_STOP=1 -p "$port" -U postgres -d "$db" "$@")
}

superuser_psql postgres <<<'SELECT 1' >/dev/null ||
  die "cannot reach the server on port $port as the superuser postgres through the local socket"

# --- what is there already -----------------------------------------------
# Everything is looked at before anything is changed, so that a refusal
# leaves the server as it was.
role_state=$(superuser_psql postgres -v role="$role" <<'SQL'
SELECT CASE WHEN rolsuper OR rolcreaterole OR rolreplication OR rolbypassrls THEN 'special' ELSE 'plain' END
FROM pg_roles WHERE rolname = :'role';
SQL
) || die "cannot look up the role $role"
[ "$role_state" != special ] ||
  die "the role $role exists with superuser, createrole, replication or bypassrls rights; a workstation's role must not have them"

database_state=$(superuser_psql postgres -v db="$database" <<'SQL'
SELECT pg_get_userbyid(datdba) || ' ' || pg_encoding_to_char(encoding) FROM pg_database WHERE datname = :'db';
SQL
) || die "cannot look up the database $database"
[ -z "$database_state" ] || [ "$database_state" = "$role UTF8" ] ||
  die "the database $database exists already (owner and encoding: $database_state); it must belong to $role and be UTF8"

make_tables=$schema
if [ "$schema" -eq 1 ] && [ -n "$database_state" ]; then
  tables=$(superuser_psql "$database" <<<"SELECT count(*) FROM pg_tables WHERE schemaname = 'public';") ||
    die "cannot look into the database $database"
  if [ "$tables" -gt 0 ]; then
    echo "database $database already holds $tables tables: they are left as they are"
    make_tables=0
  fi
fi

if [ "$make_tables" -eq 1 ]; then
  if [ -z "$tool" ]; then
    if [ -x "$script_dir/../build/wolanws-tool" ]; then
      tool="$script_dir/../build/wolanws-tool"
    else
      tool=$(command -v wolanws-tool || true)
    fi
  fi
  [ -n "$tool" ] && [ -x "$tool" ] ||
    die "wolanws-tool was not found${tool:+ at $tool}; it makes the tables. Give it with --tool PATH (build it with
scripts/build.sh), or run again with --no-schema and make the tables later with
  wolanws-tool db-gen $address --exams 0"
fi

# --- the password ---------------------------------------------------------
setting_password=0
if [ -z "$role_state" ] || [ "$new_password" -eq 1 ]; then
  setting_password=1
fi
password=""
if [ "$setting_password" -eq 1 ] || [ "$make_tables" -eq 1 ]; then
  if [ -n "${WOLAN_ROLE_PASSWORD:-}" ]; then
    password=$WOLAN_ROLE_PASSWORD
  else
    (exec </dev/tty) 2>/dev/null || die "no terminal to ask for the password on: set WOLAN_ROLE_PASSWORD"
    if [ "$setting_password" -eq 0 ]; then
      read -r -s -p "password of the role $role: " password </dev/tty
      echo >&2
    else
      read -r -s -p "new password for the role $role: " password </dev/tty
      echo >&2
      read -r -s -p "the same password again: " again </dev/tty
      echo >&2
      [ "$password" = "$again" ] || die "the two passwords differ"
      unset again
    fi
  fi
fi
unset WOLAN_ROLE_PASSWORD
if [ "$setting_password" -eq 1 ]; then
  [ ${#password} -ge 10 ] || die "the password must have at least 10 characters"
  [[ $password != *[$'\n\r']* ]] || die "the password must be one line"
fi

# --- the role -------------------------------------------------------------
# The password travels in psql's environment, never on a command line; this
# session logs no statement, so not even a failing one shows it in the
# server's log.
set_password_sql() {
  cat <<SQL
SET log_statement = 'none';
SET log_min_error_statement = 'panic';
SET password_encryption = 'scram-sha-256';
\\getenv pw WOLAN_PSQL_PASSWORD
$1
SQL
}

if [ -z "$role_state" ]; then
  set_password_sql 'CREATE ROLE :"role" LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION NOBYPASSRLS PASSWORD :'"'pw'"';' |
    WOLAN_PSQL_PASSWORD=$password superuser_psql postgres -v role="$role" ||
    die "cannot create the role $role"
  echo "role $role created"
elif [ "$new_password" -eq 1 ]; then
  set_password_sql 'ALTER ROLE :"role" LOGIN PASSWORD :'"'pw'"';' |
    WOLAN_PSQL_PASSWORD=$password superuser_psql postgres -v role="$role" ||
    die "cannot change the password of the role $role"
  echo "role $role: password changed"
else
  superuser_psql postgres -v role="$role" <<<'ALTER ROLE :"role" LOGIN;' || die "cannot let the role $role log in"
  echo "role $role exists: password kept"
fi

# --- the database ---------------------------------------------------------
if [ -z "$database_state" ]; then
  superuser_psql postgres -v db="$database" -v role="$role" <<'SQL' || die "cannot create the database $database"
CREATE DATABASE :"db" OWNER :"role" ENCODING 'UTF8' TEMPLATE template0 LOCALE 'C.UTF-8';
SQL
  echo "database $database created"
else
  echo "database $database exists, owned by $role"
fi
# Only its owner (and the superuser) may connect or make anything in it.
superuser_psql postgres -v db="$database" <<<'REVOKE ALL ON DATABASE :"db" FROM PUBLIC;' ||
  die "cannot take the database $database's rights away from everybody else"

# --- the tables -----------------------------------------------------------
connection_help="check the password, that the server listens on $host (listen_addresses) and that pg_hba.conf has a line such as
  host    $database    $role    <workstations' network>    scram-sha-256
(hostssl in place of host for encrypted connections only), then reload the server"

if [ "$make_tables" -eq 1 ]; then
  # A password file of this run's own, readable by nobody else, removed on
  # the way out. Its ':' and '\' are escaped as libpq reads them.
  work=$(umask 077 && mktemp -d)
  trap 'rm -rf "$work"' EXIT
  escaped=${password//\\/\\\\}
  escaped=${escaped//:/\\:}
  (umask 077 && printf '*:%s:%s:%s:%s\n' "$port" "$database" "$role" "$escaped" >"$work/pgpass")
  unset escaped
  if ! (cd "$work" && env -u PGPASSWORD -u PGSERVICE PGPASSFILE="$work/pgpass" PGCONNECT_TIMEOUT=20 \
    QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work" "$tool" db-gen "$address" --exams 0); then
    die "making the tables as $role through $host:$port failed (message above); $connection_help"
  fi
  rm -rf "$work"
  trap - EXIT
  echo "tables made in $database"
fi
password=""

# --- what the workstations need -------------------------------------------
listen=$(superuser_psql postgres <<<'SHOW listen_addresses;') || listen="?"
ssl=$(superuser_psql postgres <<<'SHOW ssl;') || ssl="off"
case "$host" in
  127.* | localhost | "[::1]") echo "note: $host reaches this server only from this machine" ;;
  *) [[ $listen == localhost || $listen == 127.0.0.1 ]] && echo "note: the server listens only on $listen; $connection_help" ;;
esac
[ "$ssl" = on ] && address="$address?sslmode=require"

echo
echo "The workstations connect with:"
echo "  $address"
# The password file names an IPv6 address without brackets, its ':' escaped.
pgpass_host=$host
if [[ $pgpass_host == \[* ]]; then
  pgpass_host=${pgpass_host#[}
  pgpass_host=${pgpass_host%]}
  pgpass_host=${pgpass_host//:/\\:}
fi
echo "Each workstation user keeps the role's password in ~/.pgpass (mode 0600), as a line"
echo "  $pgpass_host:$port:$database:$role:PASSWORD"
