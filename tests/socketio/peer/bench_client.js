// Baseline for the Socket.IO bench: node's socket.io-client 2.x doing acknowledged round trips.
//   node bench_client.js URL COUNT
// Prints {"ev":"listening","port":0} at start (the peer launcher waits for it), then after a
// warm-up {"ev":"result","count":COUNT,"seconds":S} for COUNT sequential emits, each sent once
// the previous one's acknowledgement arrived.
'use strict';
const io = require('socket.io-client');

const [url, countText] = process.argv.slice(2);
const count = Number(countText);
const log = (o) => process.stdout.write(JSON.stringify(o) + '\n');
log({ ev: 'listening', port: 0 });

const socket = io(url, { transports: ['websocket'], reconnection: false, forceNew: true });
const payload = { text: 'round trip', n: 1 };

function run(n, done) {
  let i = 0;
  const next = () => {
    if (i++ === n) return done();
    socket.emit('rt', payload, next);
  };
  next();
}

socket.on('connect', () => {
  run(200, () => {
    const start = process.hrtime.bigint();
    run(count, () => {
      const seconds = Number(process.hrtime.bigint() - start) / 1e9;
      log({ ev: 'result', count, seconds });
      socket.close();
      process.exit(0);
    });
  });
});
socket.on('connect_error', (e) => {
  log({ ev: 'error', message: String(e) });
  process.exit(1);
});
