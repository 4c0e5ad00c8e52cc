#!/usr/bin/env bash
# Starts or stops the stand-in services of a test run inside its network
# namespace ($CORVEL_NETNS, run folder $CORVEL_RUN_DIR, Wine prefix $WINEPREFIX):
# the test PKI, the server CA trusted in the prefix, the stand-in HTTPS server
# (tests/servers/server.py), tinyproxy with Basic authentication and squid
# with NTLM.
# Usage: tests/harness/services.sh start|stop
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$here/lib.sh"
: "${CORVEL_NETNS:?}" "${CORVEL_RUN_DIR:?}"
corvel_services_env
svc=$CORVEL_SERVICES_DIR
build=${CORVEL_BUILD_DIR:-$(dirname "$CORVEL_RUN_DIR")}

# stop_pid NAME: ends the process whose id NAME.pid holds, if it still runs.
stop_pid() {
  local file="$svc/$1.pid" pid
  [ -f "$file" ] || return 0
  pid=$(cat "$file")
  rm -f "$file"
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null || true
}

# Runs a command in the namespace as this very process, so that $! of a
# background call is the command's own id.
exec_in_ns() {
  exec ip netns exec "$CORVEL_NETNS" "$@"
}

# Polls until the control interface, the HTTPS ports and the proxy accept connections.
wait_ready() {
  corvel_in_ns "$CORVEL_NETNS" python3 - "$CORVEL_STANDIN_CONTROL" <<'PY'
import socket, sys, time, urllib.request
deadline = time.time() + 15
def up(port):
    try:
        socket.create_connection(("127.0.0.1", port), 0.5).close()
        return True
    except OSError:
        return False
while time.time() < deadline:
    try:
        urllib.request.urlopen(sys.argv[1] + "/health", timeout=1).read()
        if all(up(p) for p in (443, 8443, 3128, 3129)):
            sys.exit(0)
    except OSError:
        pass
    time.sleep(0.1)
sys.exit("stand-in services did not come up; see " + sys.argv[1])
PY
}

# tinyproxy reads its settings as root and then runs as nobody, who may not
# enter the folders above the clone; so it has no log file of its own but
# logs to its standard output, which the harness opens for it.
start_proxy() {
  (umask 077 && cat >"$svc/tinyproxy.conf") <<CONF
User nobody
Group nogroup
Listen 127.0.0.1
Port ${CORVEL_PROXY##*:}
Timeout 60
LogLevel Info
MaxClients 20
Allow 127.0.0.1
ConnectPort 443
ConnectPort 8443
BasicAuth $CORVEL_PROXY_USER $CORVEL_PROXY_PASSWORD
CONF
  (exec_in_ns tinyproxy -d -c "$svc/tinyproxy.conf" >"$svc/tinyproxy.log" 2>>"$svc/tinyproxy.out") &
  echo $! >"$svc/tinyproxy.pid"
}

# squid with an NTLM authenticator of our own (tests/servers/ntlm_authenticator.py)
# that knows the test proxy's user and password. squid runs as proxy, who may
# not enter the folders above the clone either, so what it reads and writes
# after starting is in a folder of its own under /tmp.
start_ntlm_proxy() {
  local dir=$CORVEL_NTLM_PROXY_DIR
  rm -rf "$dir"
  mkdir -m 755 "$dir"
  cp "$root/tests/servers/ntlm_authenticator.py" "$dir/"
  (umask 077 && printf '%s\n' "$CORVEL_PROXY_PASSWORD" >"$dir/password")
  cat >"$dir/squid.conf" <<CONF
http_port ${CORVEL_NTLM_PROXY}
visible_hostname corvel-ntlm-proxy
cache_effective_user proxy
cache_effective_group proxy
pid_filename $dir/squid.pid
cache_log $dir/cache.log
access_log stdio:$dir/access.log
logfile_rotate 0
coredump_dir $dir
cache deny all
shutdown_lifetime 0 seconds
auth_param ntlm program /usr/bin/python3 $dir/ntlm_authenticator.py $CORVEL_PROXY_USER $dir/password
auth_param ntlm children 4 startup=1 idle=1
auth_param ntlm keep_alive on
acl CONNECT method CONNECT
acl agency_ports port 443 8443
http_access deny CONNECT !agency_ports
acl authenticated proxy_auth REQUIRED
http_access allow authenticated
http_access deny all
CONF
  chown -R proxy:proxy "$dir"
  (exec_in_ns squid -N -d 1 -f "$dir/squid.conf" >>"$svc/squid.out" 2>&1) &
  echo $! >"$svc/squid.pid"
}

# Fails, naming the file, when a service has written nothing to its log by
# now (each logs its start, and wait_ready's probes reached both): a test
# would otherwise fail later for want of a line in it.
check_logs() {
  local name log
  for name in tinyproxy squid standin; do
    log="$svc/$name.log"
    [ "$name" = squid ] && log="$CORVEL_NTLM_PROXY_DIR/cache.log"
    for _ in $(seq 30); do
      [ -s "$log" ] && continue 2
      sleep 0.1
    done
    echo "services.sh: $name writes nothing to its log $log" >&2
    show_output "$name"
    return 1
  done
}

# The last lines a service printed, for a failure message.
show_output() {
  [ -s "$svc/$1.out" ] || return 0
  echo "services.sh: $1 printed ($svc/$1.out):" >&2
  tail -n 5 "$svc/$1.out" >&2
}

start_server() {
  (exec_in_ns python3 "$root/tests/servers/server.py" --run-dir "$CORVEL_RUN_DIR" \
    --log "$svc/standin.log" >>"$svc/standin.out" 2>&1) &
  echo $! >"$svc/standin.pid"
}

case "${1:-}" in
  start)
    [ -f "$CORVEL_SERVER_CERT" ] || bash "$here/pki.sh" "$CORVEL_PKI_DIR"
    helper="$build/harness/trust_ca.exe"
    if [ -n "${WINEPREFIX:-}" ] && [ -f "$helper" ]; then
      corvel_trust_ca "$CORVEL_NETNS" "$helper" "$CORVEL_SERVER_CA_CERT"
    else
      echo "services.sh: $helper not built; the server CA is not trusted in the prefix" >&2
    fi
    start_proxy
    start_ntlm_proxy
    start_server
    if ! wait_ready; then
      show_output tinyproxy
      show_output squid
      show_output standin
      exit 1
    fi
    check_logs
    ;;
  stop)
    stop_pid standin
    stop_pid tinyproxy
    stop_pid squid
    rm -rf "$CORVEL_NTLM_PROXY_DIR"
    ;;
  *)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
