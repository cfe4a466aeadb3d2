# Shared by the shell benchmarks (sourced).

# ticks <pid>...: utime + stime of those processes, in clock ticks; a gone or empty pid counts 0.
ticks() {
  local sum=0 p
  for p in "$@"; do
    [ -n "$p" ] && [ -r "/proc/$p/stat" ] || continue
    set -- $(sed 's/.*) //' "/proc/$p/stat")
    sum=$((sum + ${12} + ${13}))
  done
  echo $sum
}

# percent <ticks> <seconds>: those ticks as a share of one core over that time.
percent() {
  awk -v t="$1" -v hz="$(getconf CLK_TCK)" -v s="$2" 'BEGIN { printf "%.3f", 100 * t / hz / s }'
}

# start_private_bus <dir>: a session bus daemon of its own in dir (sets bus_daemon) that the
# programs started after it use.
start_private_bus() {
  cat >"$1/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:path=$1/bus.sock</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>
<allow own="*"/></policy></busconfig>
CONF
  dbus-daemon --config-file="$1/bus.conf" --nofork 2>/dev/null &
  bus_daemon=$!
  for _ in $(seq 50); do [ -S "$1/bus.sock" ] && break; sleep 0.1; done
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$1/bus.sock
}
