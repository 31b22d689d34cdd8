#!/usr/bin/env bash
# Creates the development credentials that the game and the local decant-server share, each only if
# it is missing, in ${DECANT_DEV_DIR:-$HOME/.local/share/decant-dev} (outside the repository):
#   signing-secret        24 printable ASCII characters (letters and digits), no line end; mode 0600
#   ca.crt, ca.key        a development certificate authority (the key mode 0600)
#   server.crt, server.key a server certificate for localhost and 127.0.0.1 signed by that CA
# Running it again changes nothing that exists; a server certificate is remade when its CA is new,
# when it no longer verifies against the CA, or when its subjectAltName does not name localhost and
# 127.0.0.1 (the game, as browsers do, never takes the common name for the host). Prints the
# directory on stdout.
# Needs only the openssl command-line tool.
set -euo pipefail

dir="${DECANT_DEV_DIR:-$HOME/.local/share/decant-dev}"
umask 077
[ -d "$dir" ] || mkdir -p -m 0700 "$dir"

command -v openssl >/dev/null 2>&1 || { echo "dev-credentials: the openssl command is missing (apt-get install openssl)" >&2; exit 1; }

work="$(mktemp -d "$dir/.new.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# A file appears whole or not at all: written in the work directory, then renamed into place.
install_file() { # source target mode
  chmod "$3" "$1"
  mv -f "$1" "$2"
}

if [ ! -s "$dir/signing-secret" ]; then
  secret=""
  while [ ${#secret} -lt 24 ]; do
    secret="$secret$(openssl rand -base64 48 | tr -dc 'A-Za-z0-9')"
  done
  printf '%s' "${secret:0:24}" >"$work/signing-secret"
  install_file "$work/signing-secret" "$dir/signing-secret" 0600
  echo "dev-credentials: new signing secret in $dir/signing-secret" >&2
fi

new_ca=0
if [ ! -s "$dir/ca.crt" ] || [ ! -s "$dir/ca.key" ]; then
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -sha256 -days 3650 \
    -subj "/CN=Decant Development CA" \
    -addext "basicConstraints=critical,CA:TRUE,pathlen:0" \
    -addext "keyUsage=critical,keyCertSign,cRLSign" \
    -keyout "$work/ca.key" -out "$work/ca.crt" 2>/dev/null
  install_file "$work/ca.key" "$dir/ca.key" 0600
  install_file "$work/ca.crt" "$dir/ca.crt" 0644
  new_ca=1
  echo "dev-credentials: new development CA in $dir/ca.crt" >&2
fi

# The names the game checks, as the subjectAltName extension lists them ("" without one).
server_names() { openssl x509 -in "$1" -noout -ext subjectAltName 2>/dev/null | tr -d ' ' | tr ',' '\n'; }

server_ok=0
if [ "$new_ca" -eq 0 ] && [ -s "$dir/server.crt" ] && [ -s "$dir/server.key" ] \
  && openssl verify -CAfile "$dir/ca.crt" "$dir/server.crt" >/dev/null 2>&1; then
  names="$(server_names "$dir/server.crt")"
  if grep -qx 'DNS:localhost' <<<"$names" && grep -qx 'IPAddress:127.0.0.1' <<<"$names"; then
    server_ok=1
  else
    echo "dev-credentials: $dir/server.crt does not name localhost and 127.0.0.1 in subjectAltName; remaking it" >&2
  fi
fi

if [ "$server_ok" -eq 0 ]; then
  cat >"$work/server.ext" <<'EOF'
basicConstraints=critical,CA:FALSE
keyUsage=critical,digitalSignature,keyEncipherment
extendedKeyUsage=serverAuth
subjectAltName=DNS:localhost,IP:127.0.0.1,IP:::1
EOF
  openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -sha256 \
    -subj "/CN=localhost" -keyout "$work/server.key" -out "$work/server.csr" 2>/dev/null
  openssl x509 -req -in "$work/server.csr" -CA "$dir/ca.crt" -CAkey "$dir/ca.key" -CAcreateserial \
    -CAserial "$work/ca.srl" -days 825 -sha256 -extfile "$work/server.ext" -out "$work/server.crt" 2>/dev/null
  install_file "$work/server.key" "$dir/server.key" 0600
  install_file "$work/server.crt" "$dir/server.crt" 0644
  echo "dev-credentials: new server certificate for localhost in $dir/server.crt" >&2
fi

echo "$dir"
