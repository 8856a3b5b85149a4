// The texts the engine is timed on beside other date readers: what people select, in the
// proportions they select it. Bare timestamps, log lines and long texts, and some with no
// timestamp at all. Fixed, so that two runs compare.

const BARE = [
  '1730793600',
  '1730793600123',
  '1730793600123456',
  '1730793600123456789',
  '1730793600.123',
  '2024-11-05T08:00:00.123Z',
  '2024-11-05 16:00:00',
  '2024-11-05T08:00:00+09:00',
  'Tue, 05 Nov 2024 08:00:00 GMT',
  'Tue Nov  5 08:00:00 UTC 2024',
  'Thu Mar 7 14:22:10 2024 -0800',
  'Fri  8 Mar 14:22:10 GMT 2024',
  'Tue Nov 05 2024 16:00:00 GMT+0800 (China Standard Time)',
  'November 5th, 2024 at 8:00 PM',
  '05/11/2024 16:00',
  '3/8/24, 2:22 PM',
  'Nov  5 08:00:00',
  '05/Nov/2024:08:00:00 +0000',
  '2024年11月5日 下午4点',
  '0192fb56-7400-7000-8000-000000000000',
  '507f1f77bcf86cd799439011',
  '"created_at": 1730793600,',
  '2024-03-08 14:22:10.250+01',
  '20241105T080000Z',
];

const LOGS = [
  '2024-11-05T08:00:00.123Z INFO [worker-3] request completed method=GET path=/api/v1/items status=200',
  '192.168.1.10 - - [05/Nov/2024:08:00:00 +0000] "GET /index.html HTTP/1.1" 200 5120 "-" "curl/8.5.0"',
  'Nov  5 08:00:00 web-01 sshd[4121]: Accepted publickey for deploy from 10.0.0.7 port 52144 ssh2',
  'E1105 16:00:00.123456    4121 reflector.go:138] watch of *v1.Pod ended with: too old resource version',
  '{"level":"info","ts":1730793600.123456,"caller":"server/main.go:88","msg":"listening","port":8080}',
  'commit 9fceb02d0ae598e95dc970b74767f19372d61af8 Author: Ann <ann@example.org> Date: Thu Mar 7 14:22:10 2024 -0800',
  '[2024-11-05 08:00:00,123] WARN  o.a.k.c.NetworkClient - Connection to node 1 could not be established',
  'level=error time="2024-11-05T08:00:00+01:00" msg="upstream timed out" upstream=10.0.0.9:443 retries=3',
  '2024-11-05 08:00:00.123 UTC [4121] LOG:  checkpoint complete: wrote 1024 buffers (6.2%); 0 WAL file(s) added',
  'Build #4121 finished in 37.2s on agent linux-07 with 3 warnings and 0 errors; artifacts uploaded',
  '08:00:00.123 [main] DEBUG com.example.App - cache warmed with 4096 entries in 12 ms',
  'Tue Nov 05 2024 16:00:00 GMT+0800 (China Standard Time) - user clicked the export button twice',
];

const WORDS =
  'the quick brown fox jumps over the lazy dog; id=a1b2c3 retry=3 size=4096 status=ok path=/var/log ';

/** A long text of about `len` units with the timestamp placed at `where` (0 to 1). */
function long(len: number, stamp: string, where: number): string {
  const body = WORDS.repeat(Math.ceil(len / WORDS.length)).slice(0, len - stamp.length - 2);
  const at = Math.floor(body.length * where);
  return `${body.slice(0, at)} ${stamp} ${body.slice(at)}`.slice(0, len);
}

const LONG = [
  long(2000, '1730793600', 1),
  long(1200, '2024-11-05T08:00:00Z', 0.5),
  long(600, 'Tue, 05 Nov 2024 08:00:00 GMT', 0.2),
  long(400, '2024-11-05 08:00:00', 0.8),
];

const NONE = [
  'hello world',
  'nothing to see here, move along please!!',
  'The build succeeded without any warnings at all.',
  'SELECT id, name FROM users WHERE active = true ORDER BY name',
];

export const CORPUS: readonly string[] = [...BARE, ...LOGS, ...LONG, ...NONE];
export const CORPUS_KINDS = {
  bare: BARE.length,
  logs: LOGS.length,
  long: LONG.length,
  none: NONE.length,
};

/**
 * What people select most: one timestamp and nothing else, 10 to 60 units long. A bare epoch in
 * each unit, ISO 8601 and RFC dates, and the stamps that lead log lines, as they are copied.
 */
export const SHORT: readonly string[] = [
  '1730793600',
  '1730793600123',
  '1730793600123456',
  '1730793600123456789',
  '1730793600.123',
  '2024-11-05T08:00:00Z',
  '2024-11-05T08:00:00.123Z',
  '2024-11-05 16:00:00',
  '2024-11-05T08:00:00+09:00',
  '2024-11-05 08:00:00,123',
  '2024-11-05 08:00:00.123 UTC',
  '2024-03-08T14:22:10.250+01:00',
  '2024/11/05 16:00:00',
  '20241105T080000Z',
  'Tue, 05 Nov 2024 08:00:00 GMT',
  'Tue, 05 Nov 2024 08:00:00 +0000',
  'Tue Nov  5 08:00:00 UTC 2024',
  'Thu Mar 7 14:22:10 2024 -0800',
  'Tue Nov 05 2024 16:00:00 GMT+0800',
  'November 5, 2024 8:00 PM',
  'Nov  5 08:00:00',
  '05/Nov/2024:08:00:00 +0000',
  '[05/Nov/2024:08:00:00 +0000]',
  'I1105 16:00:00.123456',
  '"ts": 1730793600',
];
