// Baseline for the Socket.IO bench: the leanest client node has, the same text frames written by
// hand over the ws package (no Socket.IO client library, no timers between frames).
//   node bench_lean_client.js WS_URL COUNT
// WS_URL is the server's Engine.IO WebSocket address (/socket.io/?EIO=3&transport=websocket).
// Prints {"ev":"listening","port":0} at start (the peer launcher waits for it), then after a
// warm-up {"ev":"result","count":COUNT,"seconds":S} for COUNT sequential acknowledged emits, each
// sent once the previous one's acknowledgement arrived.
'use strict';
const WebSocket = require('ws');

const [url, countText] = process.argv.slice(2);
const count = Number(countText);
const warmUp = 200;
const log = (o) => process.stdout.write(JSON.stringify(o) + '\n');
log({ ev: 'listening', port: 0 });

const ws = new WebSocket(url, { perMessageDeflate: false });
const payload = JSON.stringify({ text: 'round trip', n: 1 });
let id = 0;
let start = 0n;

const emit = () => ws.send('42' + id + '["rt",' + payload + ']');

ws.on('message', (data) => {
  const frame = data.toString();
  if (frame === '40') {  // the namespace is open
    emit();
    return;
  }
  if (!frame.startsWith('43') || Number(frame.slice(2, frame.indexOf('['))) !== id) return;
  ++id;
  if (id === warmUp) start = process.hrtime.bigint();
  if (id === warmUp + count) {
    const seconds = Number(process.hrtime.bigint() - start) / 1e9;
    log({ ev: 'result', count, seconds });
    ws.close();
    process.exit(0);
  }
  emit();
});
ws.on('error', (e) => {
  log({ ev: 'error', message: String(e) });
  process.exit(1);
});
