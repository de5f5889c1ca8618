#!/bin/sh
# Installs an unpacked update: waits until the program (pid $1) has ended,
# copies the unpacked files over the program's folder, keeping the folder's
# own log, version and state files, starts the program ($2) again and
# removes itself. It touches nothing outside the program's folder.
cd "$(dirname "$0")" || exit 1
pid=$1
program=$2
while kill -0 "$pid" 2>/dev/null; do
    sleep 0.1
done
if [ -d HalvoUnCompress ]; then
    rm -f HalvoUnCompress/HalvoUpdateLog.txt HalvoUnCompress/updateConfig.json HalvoUnCompress/HalvoUpdateState.dat
    cp -Rf HalvoUnCompress/. .
    rm -rf HalvoUnCompress
fi
rm -f "$0"
exec "./$program"
