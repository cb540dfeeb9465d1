// Test peer for the Socket.IO client and the WebSocket client, on 127.0.0.1 only.
//
//   node server.js socketio [--port N] [--ping-interval MS] [--ping-timeout MS] [--refuse TEXT]
//                           [--slow-namespace MS] [--quiet]
//   node server.js raw [--port N] [--on-connect FRAME]... [--reply FRAME=ANSWER]... [--tls CERT KEY]
//                      [--drop-after-greeting]
//
// socketio: a real Socket.IO 2.x server. Every event is logged; an event that asks for an
// acknowledgement is acknowledged with its own arguments; "echo" is emitted back; "burst" with
// {count} answers with that many "seq" events {i}; "kick" disconnects the client from the server.
// --slow-namespace: the namespace check takes MS before it accepts (a slow auth check); every
// Engine.IO connection that ends is logged with its reason ("engine-close").
// raw: a plain WebSocket server (the ws package) that sends the --on-connect frames to each new
// client (and with --drop-after-greeting then closes the connection), answers a frame equal to
// FRAME with ANSWER, and logs every frame it receives.
//
// Output: one JSON line per observation on stdout, the first {"ev":"listening","port":N}; raw
// lines carry "t", the peer's monotonic clock in milliseconds.
// Input: one JSON command per line on stdin:
//   {"cmd":"emit","name":..,"args":[..]}  socketio: emit to every client
//   {"cmd":"send","frame":".."}           raw: send a text frame to every client
//   {"cmd":"disconnect"}                  end every client connection from the server side
//   {"cmd":"drop"}                        raw: cut every client connection (no close frame)
//   {"cmd":"replies","on":BOOL}           raw: stop or resume the --reply answers
//   {"cmd":"pause"} / {"cmd":"resume"}    raw: stop or resume reading from every client
'use strict';
const fs = require('fs');
const http = require('http');
const https = require('https');
const readline = require('readline');

const argv = process.argv.slice(2);
const mode = argv.shift();
const opts = { port: 0, pingInterval: 25000, pingTimeout: 5000, onConnect: [], replies: {} };
while (argv.length) {
  const a = argv.shift();
  if (a === '--port') opts.port = Number(argv.shift());
  else if (a === '--ping-interval') opts.pingInterval = Number(argv.shift());
  else if (a === '--ping-timeout') opts.pingTimeout = Number(argv.shift());
  else if (a === '--refuse') opts.refuse = argv.shift();
  else if (a === '--slow-namespace') opts.slowNamespace = Number(argv.shift());
  else if (a === '--quiet') opts.quiet = true;  // no line per event (benchmarks)
  else if (a === '--on-connect') opts.onConnect.push(argv.shift());
  else if (a === '--drop-after-greeting') opts.dropAfterGreeting = true;
  else if (a === '--reply') {
    const r = argv.shift();
    const eq = r.indexOf('=');
    opts.replies[r.slice(0, eq)] = r.slice(eq + 1);
  } else if (a === '--tls') opts.tls = { cert: fs.readFileSync(argv.shift()), key: fs.readFileSync(argv.shift()) };
  else throw new Error('unknown option ' + a);
}

const log = (o) => process.stdout.write(JSON.stringify(o) + '\n');
const server = opts.tls ? https.createServer(opts.tls) : http.createServer();
let onCommand = () => {};

if (mode === 'socketio') {
  const io = require('socket.io')(server, {
    pingInterval: opts.pingInterval,
    pingTimeout: opts.pingTimeout,
    serveClient: false,
  });
  if (opts.refuse) io.use((socket, next) => next(new Error(opts.refuse)));
  if (opts.slowNamespace) io.use((socket, next) => setTimeout(next, opts.slowNamespace));
  io.engine.on('connection', (conn) => {
    conn.on('close', (reason) => log({ ev: 'engine-close', sid: conn.id, reason }));
  });
  io.on('connection', (socket) => {
    log({ ev: 'connection', id: socket.id, sid: socket.conn.id, headers: socket.handshake.headers });
    socket.use((packet, next) => {
      const args = packet.slice(1);
      const ack = typeof args[args.length - 1] === 'function' ? args.pop() : null;
      if (!opts.quiet) log({ ev: 'event', id: socket.id, name: packet[0], args, ack: !!ack });
      if (ack) ack(...args);
      next();
    });
    socket.on('echo', (...args) => socket.emit('echo', ...args.filter((x) => typeof x !== 'function')));
    socket.on('burst', (spec) => {
      for (let i = 0; i < spec.count; ++i) socket.emit('seq', { i });
    });
    socket.on('kick', () => socket.disconnect(true));
    socket.on('disconnect', (reason) => log({ ev: 'disconnect', id: socket.id, reason }));
  });
  onCommand = (c) => {
    if (c.cmd === 'emit') io.emit(c.name, ...(c.args || []));
    else if (c.cmd === 'disconnect') {
      for (const s of Object.values(io.sockets.sockets)) s.disconnect(true);
    }
  };
} else if (mode === 'raw') {
  const WebSocket = require('ws');
  const wss = new WebSocket.Server({ server });
  const now = () => Math.round(performance.now());
  let count = 0;
  let replying = true;
  wss.on('connection', (sock, req) => {
    const n = ++count;
    log({ ev: 'connection', n, url: req.url, headers: req.headers, t: now() });
    for (const f of opts.onConnect) sock.send(f);
    // Load shedding: every client is cut right after its greeting.
    if (opts.dropAfterGreeting) sock.close();
    sock.on('message', (m) => {
      const data = m.toString();
      // Long frames are logged by their start and size only.
      const shown = data.length > 4096 ? data.slice(0, 64) : data;
      log({ ev: 'frame', n, data: shown, size: data.length, t: now() });
      if (replying && Object.prototype.hasOwnProperty.call(opts.replies, data)) {
        sock.send(opts.replies[data]);
      }
    });
    sock.on('close', (code) => log({ ev: 'close', n, code, t: now() }));
  });
  onCommand = (c) => {
    if (c.cmd === 'replies') replying = !!c.on;
    for (const sock of wss.clients) {
      if (c.cmd === 'send') sock.send(c.frame);
      else if (c.cmd === 'disconnect') sock.close(1000, 'bye');
      else if (c.cmd === 'drop') sock.terminate();
      else if (c.cmd === 'pause') sock._socket.pause();
      else if (c.cmd === 'resume') sock._socket.resume();
    }
    log({ ev: 'done', cmd: c.cmd });
  };
} else {
  throw new Error('mode must be socketio or raw');
}

readline.createInterface({ input: process.stdin }).on('line', (line) => {
  if (line.trim()) onCommand(JSON.parse(line));
}).on('close', () => process.exit(0));

server.listen(opts.port, '127.0.0.1', () => log({ ev: 'listening', port: server.address().port }));
