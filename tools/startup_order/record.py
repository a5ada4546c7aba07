#!/usr/bin/env python3
"""Runs an instrumented Pexlo the way bench/startup_bench.cpp starts it and turns
the functions of the application's code that ran into a symbol ordering file.

usage: record.py <instrumented build dir> <output file> [seconds]

Pexlo starts offscreen with a fresh profile on the local network (pexlo-localnet
--no-ethereum). The recorder of tools/startup_order, linked into the instrumented
program, writes an address inside every function of the application's code (which
the program holds itself) in the order of its first call; each is then named with
the program's symbols (all names of the function, mangled, local ones included),
the static initialisers first. The
read-only data those functions use follows them."""
import bisect, os, re, subprocess, sys, tempfile, time

build, output = sys.argv[1], sys.argv[2]
seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 6.0
pexlo = os.path.join(build, 'src', 'Pexlo')
library = os.path.realpath(pexlo)
localnet_binary = os.path.join(build, 'tools', 'localnet', 'pexlo-localnet')
recorder = os.path.join(build, 'tools', 'startup_order', 'libstartup_order_recorder.so')
for f in (pexlo, localnet_binary, recorder):
    if not os.path.exists(f):
        sys.exit('missing %s (build with -DPEXLO_INSTRUMENT_STARTUP=ON)' % f)

def clean_env(extra):
    env = dict(os.environ)
    for k in ('DISPLAY', 'WAYLAND_DISPLAY', 'DBUS_SESSION_BUS_ADDRESS', 'LD_PRELOAD'):
        env.pop(k, None)
    env.update(extra)
    return env

work = tempfile.mkdtemp(prefix='startup_order.')
net = os.path.join(work, 'net')
os.makedirs(net + '/run', mode=0o700)
asset = net + '/localnet_info.json'
localnet = subprocess.Popen([localnet_binary, '--no-ethereum', '--stop-on-eof', '--asset', asset],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            env=clean_env({'XDG_RUNTIME_DIR': net + '/run'}))
while True:
    line = localnet.stdout.readline()
    if not line:
        sys.exit('pexlo-localnet ended before it was ready')
    if b'ready' in line:
        break

profile = os.path.join(work, 'profile')
os.makedirs(profile + '/run', mode=0o700)
os.makedirs(profile + '/config/Pexlo')
with open(profile + '/config/Pexlo/Pexlo.conf', 'w') as f:
    f.write('[General]\nnetwork=Network.LOCAL_NET\n')
record = os.path.join(work, 'record.txt')
env = clean_env({
    'QT_QPA_PLATFORM': 'offscreen', 'HOME': profile,
    'XDG_CONFIG_HOME': profile + '/config', 'XDG_DATA_HOME': profile + '/data',
    'XDG_CACHE_HOME': profile + '/cache', 'XDG_RUNTIME_DIR': profile + '/run',
    'PEXLO_LOCALNET_ASSET': asset,
    'STARTUP_ORDER_OUT': record, 'STARTUP_ORDER_SECONDS': str(seconds)})
app = subprocess.Popen([pexlo], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
deadline = time.monotonic() + seconds + 30
while time.monotonic() < deadline and app.poll() is None:
    # The recorder writes the whole file at once; wait until it has stopped growing.
    if os.path.exists(record):
        size = os.path.getsize(record)
        time.sleep(0.5)
        if size > 0 and size == os.path.getsize(record):
            break
    time.sleep(0.2)
app.kill()
app.wait()
localnet.stdin.close()
localnet.wait()
if not os.path.exists(record):
    sys.exit('Pexlo wrote no record (exit code %s)' % app.returncode)

names = {}
nm = subprocess.run(['nm', '-S', '--defined-only', library], check=True, capture_output=True, text=True).stdout
for line in nm.splitlines():
    parts = line.split()
    if len(parts) == 4 and parts[2] in 'tTwW':
        start, size = int(parts[0], 16), int(parts[1], 16)
        names.setdefault(start, (size, []))[1].append(parts[3])
starts = sorted(names)

def function_at(address):
    i = bisect.bisect_right(starts, address) - 1
    if i < 0 or address >= starts[i] + max(names[starts[i]][0], 1):
        return None
    return names[starts[i]][1]

# The static initialisers all run before main() and are not instrumented: they
# come first.
ordered, seen, unnamed = [], set(), 0
for line in nm.splitlines():
    parts = line.split()
    if len(parts) == 4 and parts[2] in 'tT' and parts[3].startswith('_GLOBAL__sub_I_') and parts[3] not in seen:
        seen.add(parts[3])
        ordered.append(parts[3])
for line in open(record):
    path, offset = line.split()
    if os.path.realpath(path) != library:
        continue
    found = function_at(int(offset, 16))
    if not found:
        unnamed += 1
        continue
    for name in sorted(found):
        if name not in seen:
            seen.add(name)
            ordered.append(name)
# Read-only data follows the functions: after every function, the constants it
# refers to (found in its disassembly), and for compiled QML the unit data of each
# file whose code ran. The link places them together in .rodata the same way.
rodata = None
for line in subprocess.run(['readelf', '-SW', library], check=True, capture_output=True, text=True).stdout.splitlines():
    parts = line.split(']', 1)[-1].split()
    if parts and parts[0] == '.rodata':
        rodata = (int(parts[2], 16), int(parts[2], 16) + int(parts[4], 16))
data_names = {}
for line in nm.splitlines():
    parts = line.split()
    if len(parts) == 4 and parts[2] in 'rR' and rodata and rodata[0] <= int(parts[0], 16) < rodata[1]:
        data_names[parts[3]] = int(parts[0], 16)
wanted = set(ordered)
refs, current = {}, None
dump = subprocess.Popen(['objdump', '-d', '--no-show-raw-insn', library], stdout=subprocess.PIPE, text=True)
for line in dump.stdout:
    if line.endswith('>:\n'):
        name = line[line.index('<') + 1:-3]
        current = refs.setdefault(name, []) if name in wanted else None
    elif current is not None and '# ' in line and '<' in line:
        target = line[line.rindex('<') + 1:line.rindex('>')].split('+')[0]
        if target in data_names and target not in current:
            current.append(target)
dump.wait()
data, seen_data = [], set()
for name in ordered:
    extra = list(refs.get(name, []))
    unit = re.search(r'21QmlCacheGeneratedCode(\d+)', name)
    if unit:
        length = int(unit.group(1))
        extra.append('_ZN21QmlCacheGeneratedCode%d%s7qmlDataE' % (length, name[unit.end():unit.end() + length]))
    for target in extra:
        if target in data_names and target not in seen_data:
            seen_data.add(target)
            data.append(target)
ordered += data

with open(output, 'w') as f:
    f.write('\n'.join(ordered) + '\n')
print('%d functions of the program ran (%d without a name); %d names (%d of them data) written to %s'
      % (len(set(l.split()[1] for l in open(record))), unnamed, len(ordered), len(data), output))
