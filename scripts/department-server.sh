#!/usr/bin/env bash
# Prepares a department database on this machine's PostgreSQL server (15 or
# later) so that no room can destroy it: an owner role that owns the
# database and its tables and logs in only for set-up, wolanws-tool upgrade
# and wolanws-tool copy; the rooms' group role DATABASE_rooms (no login),
# given by the tables' creation only what a workstation does; the rooms'
# login role, a member of that group; a UTF8 database that nobody else may
# connect to, and the workstation's tables, made by wolanws-tool connecting
# as the owner. A database set up before, owned by the rooms' login, is
# handed over to the owner and upgraded. Prints both addresses.
#
#   bash scripts/department-server.sh --role NAME --database NAME [--owner NAME]
#        [--host H] [--port P] [--tool PATH] [--no-schema] [--new-password] [--new-owner-password]
#
#   --role NAME     the rooms' login role (what the rooms type in their address)
#   --owner NAME    the owner role (default: the database's name and _owner)
#   --host H        name or address the workstations reach this server at
#                   (default 127.0.0.1, only for a workstation on this machine);
#                   the tables are made through it, which also proves that
#                   the server accepts the owner's password there
#   --port P        the server's port (default 5432)
#   --tool PATH     wolanws-tool (default: build/wolanws-tool beside this
#                   script's folder, then wolanws-tool on PATH)
#   --no-schema     leave out the tables (make them later with
#                   wolanws-tool db-gen OWNER-ADDRESS --exams 0)
#   --new-password  give the existing rooms' login role a new password
#   --new-owner-password  give the existing owner role a new password
#
# Run as root or as the postgres user; the superuser connects through the
# server's local socket (PGHOST may name its folder). Each role's password
# is asked twice on the terminal, or taken from WOLAN_ROLE_PASSWORD (the
# rooms' role) and WOLAN_OWNER_PASSWORD (the owner) for runs without one;
# neither ever goes on a command line. Running it again changes nothing that
# is already as asked.
#
# Each doctor's own login on a database set up before:
#
#   bash scripts/department-server.sh --database NAME --add-doctor NAME --display 显示名 [--reviewer]
#        [--port P] [--new-password]
#   bash scripts/department-server.sh --database NAME --remove-doctor NAME [--port P]
#
#   --add-doctor NAME  a login role of its own for the doctor, a member of
#                   the doctors' group DATABASE_doctors (itself a member of
#                   the rooms' group); with --reviewer also of the reviewers'
#                   group DATABASE_reviewers, who sign (审核签名). Run again
#                   to change the display name or the review right.
#   --display TEXT  the name shown for the doctor (检查医师, the window's
#                   title, the signature line), kept in the doctors' table
#   --remove-doctor NAME  the login goes; the doctors' table keeps the name
#                   (marked removed), and everything done by it stays its
#
# The doctor's password is asked twice on the terminal or taken from
# WOLAN_DOCTOR_PASSWORD, never from a command line.
set -euo pipefail

die() {
  echo "department-server: $*" >&2
  exit 1
}

usage() {
  sed -n '12,13p' "$0" | sed 's/^#//' >&2
  exit 2
}

script_dir=$(cd "$(dirname "$0")" && pwd)
role=""
owner=""
database=""
host="127.0.0.1"
port="5432"
tool=""
schema=1
new_password=0
new_owner_password=0
add_doctor=""
remove_doctor=""
display=""
reviewer=0
while [ $# -gt 0 ]; do
  case "$1" in
    --role) [ $# -ge 2 ] || usage; role=$2; shift 2 ;;
    --owner) [ $# -ge 2 ] || usage; owner=$2; shift 2 ;;
    --database) [ $# -ge 2 ] || usage; database=$2; shift 2 ;;
    --host) [ $# -ge 2 ] || usage; host=$2; shift 2 ;;
    --port) [ $# -ge 2 ] || usage; port=$2; shift 2 ;;
    --tool) [ $# -ge 2 ] || usage; tool=$2; shift 2 ;;
    --no-schema) schema=0; shift ;;
    --new-password) new_password=1; shift ;;
    --new-owner-password) new_owner_password=1; shift ;;
    --add-doctor) [ $# -ge 2 ] || usage; add_doctor=$2; shift 2 ;;
    --remove-doctor) [ $# -ge 2 ] || usage; remove_doctor=$2; shift 2 ;;
    --display) [ $# -ge 2 ] || usage; display=$2; shift 2 ;;
    --reviewer) reviewer=1; shift ;;
    *) usage ;;
  esac
done

if [ -n "$add_doctor" ] || [ -n "$remove_doctor" ]; then
  doctor_mode=1
else
  doctor_mode=0
fi

# Names go into SQL as identifiers and into the address as they are, so only
# plain lower-case names are taken.
name_pattern='^[a-z_][a-z0-9_]{0,62}$'
[ -n "$database" ] || usage
[ "$doctor_mode" -eq 1 ] || [ -n "$role" ] || usage
# The group's name is the database's with _rooms after it, and must fit
# in 63 characters too.
[[ $database =~ ^[a-z_][a-z0-9_]{0,56}$ ]] || die "database name '$database': use a-z, 0-9 and _, not starting with a digit, at most 57 characters"
[ -n "$owner" ] || owner="${database}_owner"
group="${database}_rooms"
[ "$doctor_mode" -eq 1 ] || [[ $role =~ $name_pattern ]] || die "role name '$role': use a-z, 0-9 and _, not starting with a digit, at most 63 characters"
[[ $owner =~ $name_pattern ]] || die "owner name '$owner': use a-z, 0-9 and _, not starting with a digit, at most 63 characters"
for name in "$role" "$owner"; do
  case "$name" in postgres | pg_*) die "role name '$name' is reserved" ;; esac
done
[ "$doctor_mode" -eq 1 ] || [ "$role" != "$owner" ] || die "the rooms' role and the owner must be two roles: a room must not own the tables"
{ [ "$role" != "$group" ] || [ "$doctor_mode" -eq 1 ]; } && [ "$owner" != "$group" ] || die "the name $group is the rooms' group role's"
case "$database" in postgres | template0 | template1) die "database name '$database' is reserved" ;; esac
[[ $port =~ ^[0-9]{1,5}$ ]] && [ "$port" -ge 1 ] && [ "$port" -le 65535 ] || die "port '$port' is not a port number"
# A host name, an IPv4 address, or an IPv6 address in brackets as an
# address writes it.
[[ $host =~ ^[A-Za-z0-9]([A-Za-z0-9.-]{0,252})$ || $host =~ ^\[[0-9A-Fa-f:.]{2,45}\]$ ]] ||
  die "host '$host' is not a host name or address (IPv6 in brackets: [::1])"

address="postgresql://$role@$host:$port/$database"
owner_address="postgresql://$owner@$host:$port/$database"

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

# --- a doctor's own login ---------------------------------------------------
if [ "$doctor_mode" -eq 1 ]; then
  doctors_group="${database}_doctors"
  reviewers_group="${database}_reviewers"
  [ ${#reviewers_group} -le 63 ] || die "database name '$database' is too long for its reviewers' group (at most 53 characters)"
  [ -z "$add_doctor" ] || [ -z "$remove_doctor" ] || die "--add-doctor and --remove-doctor are two runs"
  doctor=${add_doctor:-$remove_doctor}
  [[ $doctor =~ $name_pattern ]] || die "doctor name '$doctor': use a-z, 0-9 and _, not starting with a digit, at most 63 characters"
  case "$doctor" in postgres | pg_*) die "role name '$doctor' is reserved" ;; esac
  for taken in "$owner" "$group" "$doctors_group" "$reviewers_group"; do
    [ "$doctor" != "$taken" ] || die "the name $doctor is the role $taken of the database"
  done
  # The database must hold this version's doctors' table.
  has_doctors=$(superuser_psql postgres -v db="$database" <<<"SELECT 1 FROM pg_database WHERE datname = :'db';") ||
    die "cannot look up the database $database"
  [ "$has_doctors" = 1 ] || die "there is no database $database: set it up first (--role, --database)"
  has_doctors=$(superuser_psql "$database" <<<"SELECT to_regclass('doctors') IS NOT NULL;") ||
    die "cannot look into the database $database"
  [ "$has_doctors" = t ] || die "the database $database has no doctors' table yet: run wolanws-tool upgrade with the owner address first"
  doctor_state=$(superuser_psql postgres -v role="$doctor" <<'SQL'
SELECT CASE WHEN rolsuper OR rolcreaterole OR rolreplication OR rolbypassrls THEN 'special' ELSE 'plain' END
FROM pg_roles WHERE rolname = :'role';
SQL
) || die "cannot look up the role $doctor"
  [ "$doctor_state" != special ] ||
    die "the role $doctor exists with superuser, createrole, replication or bypassrls rights; a doctor's role must not have them"

  if [ -n "$remove_doctor" ]; then
    [ -n "$doctor_state" ] || die "there is no role $doctor"
    member=$(superuser_psql postgres -v role="$doctor" -v group="$doctors_group" <<'SQL'
SELECT 1 FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid JOIN pg_roles u ON u.oid = m.member
WHERE g.rolname = :'group' AND u.rolname = :'role';
SQL
) || die "cannot look up the role $doctor"
    [ "$member" = 1 ] || die "the role $doctor is not a doctor of $database"
    # The name stays for the trail, marked removed; then the login goes,
    # its open sessions first.
    superuser_psql "$database" -v role="$doctor" <<<"UPDATE doctors SET removed = true WHERE role = :'role';" ||
      die "cannot mark $doctor removed in the doctors' table"
    superuser_psql postgres -v role="$doctor" <<'SQL' >/dev/null || die "cannot remove the role $doctor"
SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = :'role';
DROP ROLE :"role";
SQL
    echo "doctor $doctor removed: the login is gone, what $doctor did stays under that name"
    exit 0
  fi

  [ -n "$display" ] || die "--display gives the name shown for the doctor"
  [[ $display != *[$'\n\r\t']* ]] && [ ${#display} -le 30 ] || die "the display name must be one line of at most 30 characters"
  doctor_password=""
  if [ -z "$doctor_state" ] || [ "$new_password" -eq 1 ]; then
    ask_doctor_password() {
      local again=""
      if [ -n "${WOLAN_DOCTOR_PASSWORD:-}" ]; then
        doctor_password=$WOLAN_DOCTOR_PASSWORD
      else
        (exec </dev/tty) 2>/dev/null || die "no terminal to ask for the password of $doctor on: set WOLAN_DOCTOR_PASSWORD"
        read -r -s -p "new password for the doctor $doctor: " doctor_password </dev/tty
        echo >&2
        read -r -s -p "the same password again: " again </dev/tty
        echo >&2
        [ "$doctor_password" = "$again" ] || die "the two passwords differ"
      fi
      [ ${#doctor_password} -ge 10 ] || die "the password of $doctor must have at least 10 characters"
      [[ $doctor_password != *[$'\n\r']* ]] || die "the password of $doctor must be one line"
    }
    ask_doctor_password
  fi
  unset WOLAN_DOCTOR_PASSWORD
  # The groups: doctors are rooms, reviewers are doctors.
  superuser_psql postgres -v rooms="$group" -v doctors="$doctors_group" -v reviewers="$reviewers_group" <<'SQL' ||
SET client_min_messages = warning;
SELECT format('CREATE ROLE %I NOLOGIN', :'doctors') WHERE NOT EXISTS (SELECT FROM pg_roles WHERE rolname = :'doctors') \gexec
SELECT format('CREATE ROLE %I NOLOGIN', :'reviewers') WHERE NOT EXISTS (SELECT FROM pg_roles WHERE rolname = :'reviewers') \gexec
GRANT :"rooms" TO :"doctors";
GRANT :"doctors" TO :"reviewers";
SQL
    die "cannot make the groups $doctors_group and $reviewers_group"
  # The password travels in psql's environment and this session logs no
  # statement.
  if [ -z "$doctor_state" ]; then
    printf '%s\n' "SET log_statement = 'none';" "SET log_min_error_statement = 'panic';" \
      "SET password_encryption = 'scram-sha-256';" '\getenv pw WOLAN_PSQL_PASSWORD' \
      'CREATE ROLE :"role" LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION NOBYPASSRLS PASSWORD :'"'pw'"';' |
      WOLAN_PSQL_PASSWORD=$doctor_password superuser_psql postgres -v role="$doctor" || die "cannot create the role $doctor"
    echo "role $doctor created"
  elif [ -n "$doctor_password" ]; then
    printf '%s\n' "SET log_statement = 'none';" "SET log_min_error_statement = 'panic';" \
      "SET password_encryption = 'scram-sha-256';" '\getenv pw WOLAN_PSQL_PASSWORD' \
      'ALTER ROLE :"role" LOGIN PASSWORD :'"'pw'"';' |
      WOLAN_PSQL_PASSWORD=$doctor_password superuser_psql postgres -v role="$doctor" || die "cannot change the password of $doctor"
    echo "role $doctor: password changed"
  else
    echo "role $doctor exists: password kept"
  fi
  doctor_password=""
  if [ "$reviewer" -eq 1 ]; then
    review_sql='GRANT :"reviewers" TO :"role";'
  else
    review_sql='REVOKE :"reviewers" FROM :"role";'
  fi
  superuser_psql postgres -v role="$doctor" -v doctors="$doctors_group" -v reviewers="$reviewers_group" <<SQL ||
SET client_min_messages = warning;
GRANT :"doctors" TO :"role";
$review_sql
SQL
    die "cannot make $doctor a member of $doctors_group"
  superuser_psql "$database" -v role="$doctor" -v display="$display" <<'SQL' ||
INSERT INTO doctors(role, display) VALUES (:'role', :'display')
ON CONFLICT (role) DO UPDATE SET display = EXCLUDED.display, removed = false;
SQL
    die "cannot keep the display name of $doctor"
  if [ "$reviewer" -eq 1 ]; then
    echo "doctor $doctor ($display) may log in to $database and sign as a reviewer"
  else
    echo "doctor $doctor ($display) may log in to $database"
  fi
  echo "The doctor's workstation connects with: postgresql://$doctor@$host:$port/$database"
  exit 0
fi

# --- what is there already -----------------------------------------------
# Everything is looked at before anything is changed, so that a refusal
# leaves the server as it was.
# plain, special (rights a workstation's role must not have), or empty
# when the role does not exist.
role_kind() {
  superuser_psql postgres -v role="$1" <<'SQL'
SELECT CASE WHEN rolsuper OR rolcreaterole OR rolreplication OR rolbypassrls THEN 'special' ELSE 'plain' END
FROM pg_roles WHERE rolname = :'role';
SQL
}
role_state=$(role_kind "$role") || die "cannot look up the role $role"
[ "$role_state" != special ] ||
  die "the role $role exists with superuser, createrole, replication or bypassrls rights; a workstation's role must not have them"
owner_state=$(role_kind "$owner") || die "cannot look up the role $owner"
[ "$owner_state" != special ] ||
  die "the role $owner exists with superuser, createrole, replication or bypassrls rights; the owner must not have them"
group_state=$(superuser_psql postgres -v role="$group" <<'SQL'
SELECT CASE WHEN rolcanlogin OR rolsuper OR rolcreaterole OR rolreplication OR rolbypassrls THEN 'special' ELSE 'plain' END
FROM pg_roles WHERE rolname = :'role';
SQL
) || die "cannot look up the role $group"
[ "$group_state" != special ] || die "the role $group exists and may log in or has special rights; it must be the rooms' group role"

database_state=$(superuser_psql postgres -v db="$database" <<'SQL'
SELECT pg_get_userbyid(datdba) || ' ' || pg_encoding_to_char(encoding) FROM pg_database WHERE datname = :'db';
SQL
) || die "cannot look up the database $database"
# One set up before the rooms had a role of their own is owned by the
# rooms' login: it is handed over to the owner.
handover=0
case "$database_state" in
  "") ;;
  "$owner UTF8") ;;
  "$role UTF8") handover=1 ;;
  *) die "the database $database exists already (owner and encoding: $database_state); it must belong to $owner (or $role, to be handed over) and be UTF8" ;;
esac

make_tables=$schema
upgrade_tables=0
if [ -n "$database_state" ]; then
  tables=$(superuser_psql "$database" <<<"SELECT count(*) FROM pg_tables WHERE schemaname = 'public';") ||
    die "cannot look into the database $database"
  if [ "$tables" -gt 0 ]; then
    echo "database $database already holds $tables tables: their rows are left as they are"
    make_tables=0
    upgrade_tables=$schema
  fi
fi

if [ "$make_tables" -eq 1 ] || [ "$upgrade_tables" -eq 1 ]; then
  if [ -z "$tool" ]; then
    if [ -x "$script_dir/../build/wolanws-tool" ]; then
      tool="$script_dir/../build/wolanws-tool"
    else
      tool=$(command -v wolanws-tool || true)
    fi
  fi
  [ -n "$tool" ] && [ -x "$tool" ] ||
    die "wolanws-tool was not found${tool:+ at $tool}; it makes the tables and gives the rooms their rights. Give it
with --tool PATH (build it with scripts/build.sh), or run again with --no-schema and later
  wolanws-tool db-gen $owner_address --exams 0    (no tables yet)
  wolanws-tool upgrade $owner_address             (tables there)"
  # It runs from a folder of its own below.
  tool="$(cd "$(dirname "$tool")" && pwd)/$(basename "$tool")"
fi

# --- the passwords --------------------------------------------------------
# ask_password VARIABLE ROLE NEW ENVIRONMENT-NAME: sets VARIABLE to the
# password of ROLE, from the environment or the terminal (twice for a new
# one); a new one is checked.
ask_password() {
  local -n out=$1
  local name=$2 new=$3 from_env=$4 again=""
  if [ -n "${!from_env:-}" ]; then
    out=${!from_env}
  else
    (exec </dev/tty) 2>/dev/null || die "no terminal to ask for the password of $name on: set $from_env"
    if [ "$new" -eq 0 ]; then
      read -r -s -p "password of the role $name: " out </dev/tty
      echo >&2
    else
      read -r -s -p "new password for the role $name: " out </dev/tty
      echo >&2
      read -r -s -p "the same password again: " again </dev/tty
      echo >&2
      [ "$out" = "$again" ] || die "the two passwords differ"
    fi
  fi
  if [ "$new" -eq 1 ]; then
    [ ${#out} -ge 10 ] || die "the password of $name must have at least 10 characters"
    [[ $out != *[$'\n\r']* ]] || die "the password of $name must be one line"
  fi
}

setting_password=0
if [ -z "$role_state" ] || [ "$new_password" -eq 1 ]; then
  setting_password=1
fi
setting_owner_password=0
if [ -z "$owner_state" ] || [ "$new_owner_password" -eq 1 ]; then
  setting_owner_password=1
fi
password=""
owner_password=""
[ "$setting_password" -eq 0 ] || ask_password password "$role" 1 WOLAN_ROLE_PASSWORD
if [ "$setting_owner_password" -eq 1 ] || [ "$make_tables" -eq 1 ] || [ "$upgrade_tables" -eq 1 ]; then
  ask_password owner_password "$owner" "$setting_owner_password" WOLAN_OWNER_PASSWORD
fi
unset WOLAN_ROLE_PASSWORD WOLAN_OWNER_PASSWORD
[ "$setting_password" -eq 0 ] || [ "$setting_owner_password" -eq 0 ] || [ "$password" != "$owner_password" ] ||
  die "the owner's password must differ from the rooms' one"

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

# make_login ROLE STATE SETTING PASSWORD: the login role made, its
# password changed, or left as it is.
make_login() {
  local name=$1 state=$2 setting=$3 secret=$4
  if [ -z "$state" ]; then
    set_password_sql 'CREATE ROLE :"role" LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION NOBYPASSRLS PASSWORD :'"'pw'"';' |
      WOLAN_PSQL_PASSWORD=$secret superuser_psql postgres -v role="$name" ||
      die "cannot create the role $name"
    echo "role $name created"
  elif [ "$setting" -eq 1 ]; then
    set_password_sql 'ALTER ROLE :"role" LOGIN PASSWORD :'"'pw'"';' |
      WOLAN_PSQL_PASSWORD=$secret superuser_psql postgres -v role="$name" ||
      die "cannot change the password of the role $name"
    echo "role $name: password changed"
  else
    superuser_psql postgres -v role="$name" <<<'ALTER ROLE :"role" LOGIN;' || die "cannot let the role $name log in"
    echo "role $name exists: password kept"
  fi
}
make_login "$owner" "$owner_state" "$setting_owner_password" "$owner_password"
make_login "$role" "$role_state" "$setting_password" "$password"
password=""
if [ -z "$group_state" ]; then
  superuser_psql postgres -v role="$group" <<<'CREATE ROLE :"role" NOLOGIN;' || die "cannot create the role $group"
  echo "role $group (the rooms' group, no login) created"
fi
# A room is one membership: GRANT <group> TO <another room's role>.
superuser_psql postgres -v role="$role" -v group="$group" <<<'SET client_min_messages = warning; GRANT :"group" TO :"role";' ||
  die "cannot make $role a member of $group"

# --- the database ---------------------------------------------------------
if [ -z "$database_state" ]; then
  superuser_psql postgres -v db="$database" -v role="$owner" <<'SQL' || die "cannot create the database $database"
CREATE DATABASE :"db" OWNER :"role" ENCODING 'UTF8' TEMPLATE template0 LOCALE 'C.UTF-8';
SQL
  echo "database $database created"
elif [ "$handover" -eq 1 ]; then
  # Every table, view, sequence and function the rooms' login owns in it
  # goes to the owner (an identity sequence goes with its table); the
  # rights the rooms keep are given again by the upgrade below.
  superuser_psql "$database" -v room="$role" -v owner="$owner" <<'SQL' || die "cannot hand the database $database over to $owner"
SELECT format('ALTER TABLE %s OWNER TO %I', c.oid::regclass, :'owner')
FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
WHERE n.nspname NOT IN ('pg_catalog', 'information_schema') AND c.relkind IN ('r', 'p', 'v', 'm', 'f')
  AND c.relowner = (SELECT oid FROM pg_roles WHERE rolname = :'room') \gexec
SELECT format('ALTER SEQUENCE %s OWNER TO %I', c.oid::regclass, :'owner')
FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
WHERE n.nspname NOT IN ('pg_catalog', 'information_schema') AND c.relkind = 'S'
  AND c.relowner = (SELECT oid FROM pg_roles WHERE rolname = :'room')
  AND NOT EXISTS (SELECT FROM pg_depend d WHERE d.objid = c.oid AND d.deptype IN ('a', 'i')) \gexec
SELECT format('ALTER FUNCTION %s OWNER TO %I', p.oid::regprocedure, :'owner')
FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace
WHERE n.nspname NOT IN ('pg_catalog', 'information_schema')
  AND p.proowner = (SELECT oid FROM pg_roles WHERE rolname = :'room') \gexec
SQL
  superuser_psql postgres -v db="$database" -v role="$owner" <<<'ALTER DATABASE :"db" OWNER TO :"role";' ||
    die "cannot hand the database $database over to $owner"
  echo "database $database: handed over from $role to $owner"
else
  echo "database $database exists, owned by $owner"
fi
# Only the owner (and the superuser) may make anything in it; the rooms'
# group may connect, nobody else; no temporary tables.
superuser_psql postgres -v db="$database" -v group="$group" -v role="$role" <<'SQL' ||
REVOKE ALL ON DATABASE :"db" FROM PUBLIC;
REVOKE ALL ON DATABASE :"db" FROM :"role";
GRANT CONNECT ON DATABASE :"db" TO :"group";
SQL
  die "cannot set who may connect to the database $database"
superuser_psql "$database" -v role="$role" <<'SQL' || die "cannot take the right to make tables away in $database"
REVOKE CREATE ON SCHEMA public FROM PUBLIC;
REVOKE CREATE ON SCHEMA public FROM :"role";
SQL

# --- the tables -----------------------------------------------------------
connection_help="check the password, that the server listens on $host (listen_addresses) and that pg_hba.conf has lines such as
  host    $database    $owner     <the administrator's machine>    scram-sha-256
  host    $database    +$group    <workstations' network>          scram-sha-256
(hostssl in place of host for encrypted connections only), then reload the server"

if [ "$make_tables" -eq 1 ] || [ "$upgrade_tables" -eq 1 ]; then
  # A password file of this run's own, readable by nobody else, removed on
  # the way out. Its ':' and '\' are escaped as libpq reads them.
  work=$(umask 077 && mktemp -d)
  trap 'rm -rf "$work"' EXIT
  escaped=${owner_password//\\/\\\\}
  escaped=${escaped//:/\\:}
  (umask 077 && printf '*:%s:%s:%s:%s\n' "$port" "$database" "$owner" "$escaped" >"$work/pgpass")
  unset escaped
  if [ "$make_tables" -eq 1 ]; then
    step=(db-gen "$owner_address" --exams 0)
    done_text="tables made in $database, the rooms' rights given"
  else
    step=(upgrade "$owner_address")
    done_text="tables of $database brought to this version, the rooms' rights given"
  fi
  if ! (cd "$work" && env -u PGPASSWORD -u PGSERVICE PGPASSFILE="$work/pgpass" PGCONNECT_TIMEOUT=20 \
    QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work" "$tool" "${step[@]}"); then
    die "${step[0]} as $owner through $host:$port failed (message above); $connection_help"
  fi
  rm -rf "$work"
  trap - EXIT
  echo "$done_text"
fi
owner_password=""

# --- what the workstations need -------------------------------------------
listen=$(superuser_psql postgres <<<'SHOW listen_addresses;') || listen="?"
ssl=$(superuser_psql postgres <<<'SHOW ssl;') || ssl="off"
case "$host" in
  127.* | localhost | "[::1]") echo "note: $host reaches this server only from this machine" ;;
  *) [[ $listen == localhost || $listen == 127.0.0.1 ]] && echo "note: the server listens only on $listen; $connection_help" ;;
esac
if [ "$ssl" = on ]; then
  address="$address?sslmode=require"
  owner_address="$owner_address?sslmode=require"
fi

echo
echo "The rooms' workstations connect with the room address:"
echo "  $address"
echo "Only for set-up, wolanws-tool upgrade and wolanws-tool copy, never in a room (the owner address):"
echo "  $owner_address"
echo "Another room's login joins with: GRANT $group TO <its role>;"
# The password file names an IPv6 address without brackets, its ':' escaped.
pgpass_host=$host
if [[ $pgpass_host == \[* ]]; then
  pgpass_host=${pgpass_host#[}
  pgpass_host=${pgpass_host%]}
  pgpass_host=${pgpass_host//:/\\:}
fi
echo "Each workstation user keeps the room role's password in ~/.pgpass (mode 0600), as a line"
echo "  $pgpass_host:$port:$database:$role:PASSWORD"
