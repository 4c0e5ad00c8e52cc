# Shell helpers shared by the Windows test run and the example run. Source it.

# The agency's host names; inside the test namespace they all point to 127.0.0.1.
CORVEL_AGENCY_HOSTS=(fwshomo.afip.gov.ar serviciosjava.afip.gob.ar wsaahomo.afip.gov.ar wsaa.afip.gov.ar)

# Exports the settings every Wine process of ours runs with.
corvel_wine_env() {
  export WINEPREFIX="$1"
  export WINEARCH=win64
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree=;mshtml="
}

# Creates a network namespace whose hosts file maps the agency's hosts to loopback.
corvel_netns_up() {
  local ns=$1
  ip netns add "$ns"
  ip netns exec "$ns" ip link set lo up
  mkdir -p "/etc/netns/$ns"
  {
    echo "127.0.0.1 localhost"
    echo "::1 localhost"
    for h in "${CORVEL_AGENCY_HOSTS[@]}"; do echo "127.0.0.1 $h"; done
  } >"/etc/netns/$ns/hosts"
}

corvel_netns_down() {
  local ns=$1
  if ip netns pids "$ns" >/dev/null 2>&1; then
    ip netns pids "$ns" 2>/dev/null | xargs -r kill 2>/dev/null || true
    sleep 0.2
    ip netns pids "$ns" 2>/dev/null | xargs -r kill -9 2>/dev/null || true
  fi
  ip netns del "$ns" 2>/dev/null || true
  rm -rf "/etc/netns/$ns"
}

# Runs a command inside the namespace.
corvel_in_ns() {
  local ns=$1
  shift
  ip netns exec "$ns" "$@"
}

# Fails when a wineserver of this run's prefix runs outside namespace $1: the
# first Wine process starts the wineserver, which owns every later process's
# sockets, so one started outside would keep the stand-ins out of reach.
corvel_wineserver_check() {
  local ns=$1 inside pid prefix
  inside="net:[$(stat -L -c %i "/var/run/netns/$ns")]"
  for pid in $(pgrep -x 'wineserver(64)?'); do
    prefix=$({ tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | sed -n 's/^WINEPREFIX=//p')
    [ "$prefix" = "$WINEPREFIX" ] || continue
    if [ "$(readlink "/proc/$pid/ns/net" 2>/dev/null)" != "$inside" ]; then
      echo "harness: a wineserver (pid $pid) for $WINEPREFIX runs outside the namespace $ns;" \
        "stop it (WINEPREFIX=$WINEPREFIX wineserver -k) and run again" >&2
      return 1
    fi
  done
}

# Creates a fresh Wine prefix (about ten seconds) inside the namespace.
corvel_prefix_create() {
  local ns=$1
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  corvel_in_ns "$ns" wineboot -i >/dev/null 2>&1
  corvel_in_ns "$ns" wineserver -w
}

# Registers the DLL machine-wide in the prefix.
corvel_register_dll() {
  local ns=$1 dll=$2
  corvel_in_ns "$ns" wine regsvr32 /s "$(corvel_in_ns "$ns" winepath -w "$dll" 2>/dev/null)"
  corvel_in_ns "$ns" wineserver -w
}

# Exports where the test PKI, the stand-in's control interface and the test
# proxy are for this run ($CORVEL_RUN_DIR); tests/servers/README.md lists them.
corvel_services_env() {
  local pki="$CORVEL_RUN_DIR/pki" svc="$CORVEL_RUN_DIR/services" env
  export CORVEL_PKI_DIR=$pki CORVEL_SERVICES_DIR=$svc
  export CORVEL_SERVER_CA_CERT=$pki/server-ca.crt
  export CORVEL_SERVER_CERT=$pki/server.crt CORVEL_SERVER_KEY=$pki/server.key
  export CORVEL_UNTRUSTED_CA_CERT=$pki/untrusted-ca.crt
  export CORVEL_UNTRUSTED_SERVER_CERT=$pki/untrusted-server.crt CORVEL_UNTRUSTED_SERVER_KEY=$pki/untrusted-server.key
  export CORVEL_TAXPAYER_CUIT=20123456789
  for env in HOMO PROD; do
    local lower=${env,,}
    export "CORVEL_WSAA_${env}_CA_CERT=$pki/wsaa-$lower-ca.crt" "CORVEL_WSAA_${env}_CA_KEY=$pki/wsaa-$lower-ca.key"
    export "CORVEL_TAXPAYER_${env}_CERT=$pki/taxpayer-$lower.crt"
    export "CORVEL_TAXPAYER_${env}_KEY_PKCS1=$pki/taxpayer-$lower.pkcs1.key"
    export "CORVEL_TAXPAYER_${env}_KEY_PKCS8=$pki/taxpayer-$lower.pkcs8.key"
  done
  export CORVEL_STANDIN_CONTROL=http://127.0.0.1:8080 CORVEL_UNTRUSTED_PORT=8443
  export CORVEL_PROXY=127.0.0.1:3128 CORVEL_PROXY_USER=corvel
  # squid, authenticating by connection (NTLM), with the same user and password
  export CORVEL_NTLM_PROXY=127.0.0.1:3129 CORVEL_NTLM_PROXY_DIR=/tmp/$CORVEL_NETNS-squid
  mkdir -p "$svc"
  [ -s "$svc/proxy-password" ] || (umask 077 && openssl rand -hex 12 >"$svc/proxy-password")
  CORVEL_PROXY_PASSWORD=$(cat "$svc/proxy-password")
  export CORVEL_PROXY_PASSWORD
}

# Adds a certificate to the prefix's CurrentUser Root store with the helper
# built in the Windows tree.
corvel_trust_ca() {
  local ns=$1 helper=$2 cert=$3
  corvel_in_ns "$ns" wine "$helper" "$(corvel_in_ns "$ns" winepath -w "$cert" 2>/dev/null)"
  corvel_in_ns "$ns" wineserver -w
}

# Brings up everything a Wine run needs, for the build tree $3: the namespace
# $1, a fresh prefix and run folder $2, the test PKI trusted in the prefix,
# the stand-ins, and the built DLL registered. Installs the cleanup on exit and
# on signals; the caller then runs its Wine processes with corvel_in_ns.
corvel_harness_up() {
  local ns=$1 run=$2 build=$3
  CORVEL_HARNESS_SERVICES="$(dirname "${BASH_SOURCE[0]}")/services.sh"
  export CORVEL_NETNS=$ns CORVEL_RUN_DIR=$run CORVEL_BUILD_DIR=$build
  rm -rf "$run"
  mkdir -p "$run"
  corvel_wine_env "$run/wineprefix"
  corvel_services_env
  trap corvel_harness_down EXIT
  # A signal ends the run (and so runs cleanup) even when the command it hit survives it.
  trap 'exit 130' INT TERM HUP
  corvel_netns_up "$ns"
  corvel_wineserver_check "$ns" || exit 1
  corvel_prefix_create "$ns"
  "$CORVEL_HARNESS_SERVICES" start
  if [ -f "$build/src/com/Corvel.dll" ]; then corvel_register_dll "$ns" "$build/src/com/Corvel.dll"; fi
  corvel_wineserver_check "$ns" || exit 1
}

# Stops the stand-ins and the prefix's wineserver and removes the namespace.
corvel_harness_down() {
  set +e
  "$CORVEL_HARNESS_SERVICES" stop
  corvel_in_ns "$CORVEL_NETNS" wineserver -k 2>/dev/null
  corvel_netns_down "$CORVEL_NETNS"
}
