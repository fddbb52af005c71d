#!/usr/bin/env bash
# examples/notify.vn as a user runs it: without a session bus it says so and
# ends; on a private session bus with a notification service (the automation
# test service under that name) the service receives the notification.
#   run_notify.sh VNCC VNRUN SERVICE SOURCE WORK
set -euo pipefail
VNCC=$1 VNRUN=$2 SERVICE=$3 SOURCE=$4 WORK=$5

rm -rf "$WORK"
mkdir -p "$WORK/root" "$WORK/bus"
export HOME="$WORK" XDG_RUNTIME_DIR="$WORK/bus" QT_QPA_PLATFORM=offscreen
"$VNCC" -o "$WORK/notify.app" "$SOURCE"

fail() { echo "FAIL: $*" >&2; exit 1; }

output=$(DBUS_SESSION_BUS_ADDRESS="unix:path=$WORK/bus/nothing-here" \
         timeout 30 "$VNRUN" --headless --root "$WORK/root" "$WORK/notify.app")
[ "$output" = "No notification service on this desktop." ] || fail "without a bus: $output"

cat > "$WORK/bus.conf" <<CONF
<busconfig><type>session</type><listen>unix:dir=$WORK/bus</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>
CONF
mapfile -t daemon < <(dbus-daemon --config-file="$WORK/bus.conf" --fork --print-address=1 --print-pid=1)
address=${daemon[0]} daemon_pid=${daemon[1]}
service_pid=""
cleanup() {
  [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null || true
  kill "$daemon_pid" 2>/dev/null || true
}
trap cleanup EXIT
export DBUS_SESSION_BUS_ADDRESS="$address"

"$SERVICE" org.freedesktop.Notifications > "$WORK/service.out" &
service_pid=$!
for _ in $(seq 200); do
  grep -q '^Serving' "$WORK/service.out" && break
  sleep 0.1
done
grep -q '^Serving' "$WORK/service.out" || fail "the notification service did not start"

output=$(timeout 30 "$VNRUN" --headless --root "$WORK/root" "$WORK/notify.app")
[ "$output" = "Notification 7 shown." ] || fail "on the private bus: $output"
expected="Notify Vantic|0|dialog-information|Hello from Vantic|This notification comes from a Vantic applet.|||5000"
grep -qxF "$expected" "$WORK/service.out" || fail "the service received: $(cat "$WORK/service.out")"
echo "notify example: passed"
