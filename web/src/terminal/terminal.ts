// The engine for the command line, run by the host in a script context of its own: one global
// object whose functions take and give text only, so that the host needs to know nothing of the
// engine's records.
import { isConfident, parse } from '../engine/index.ts';
import { cleanSettings, parseOptions } from '../ui/settings-model.ts';
import { selectionOutcome } from '../ui/trigger.ts';
import { annotateSetup, lineEdits, type AnnotateSetup } from './annotate.ts';
import { cardText } from './card-text.ts';
import { resolveRequest, type Resolved, type TerminalRequest } from './options.ts';

/** The engine's result as JSON, instants as nanosecond strings. */
export function resultJson(value: unknown): string {
  return JSON.stringify(value ?? null, (_key, v: unknown) =>
    typeof v === 'bigint' ? v.toString() : v,
  );
}

let current: { resolved: Resolved; annotate?: AnnotateSetup } | undefined;

/**
 * Takes the command's options (JSON of a TerminalRequest); answers "" when they are sound, else
 * the usage error's text.
 */
function configure(request: string, annotating: boolean): string {
  let req: TerminalRequest;
  try {
    req = JSON.parse(request) as TerminalRequest;
  } catch {
    return 'the options do not read';
  }
  const resolved = resolveRequest(req);
  if (typeof resolved === 'string') return resolved;
  if (!annotating) {
    current = { resolved };
    return '';
  }
  const setup = annotateSetup(req, resolved);
  if (typeof setup === 'string') return setup;
  current = { resolved, annotate: setup };
  return '';
}

/**
 * One text read: a first line with the verdict ("confident", "unconfident" or "none"), then
 * the card's lines, or the result's JSON when asked.
 */
function read(text: string, json: boolean): string {
  if (!current) return 'none\n';
  const result = parse(text, current.resolved.parse);
  const verdict = result === undefined ? 'none' : isConfident(result) ? 'confident' : 'unconfident';
  if (json) return `${verdict}\n${resultJson(result)}`;
  return result === undefined
    ? `${verdict}\n`
    : `${verdict}\n${cardText(result, current.resolved, Date.now()).join('\n')}`;
}

/**
 * The readings to put into a batch of lines (joined by "\n"): one record per reading, its
 * fields "line index, start, end, text" joined by tabs, records ended by "\n". Positions count
 * UTF-16 code units within the line.
 */
function annotate(batch: string): string {
  const setup = current?.annotate;
  if (!setup) return '';
  const now = Date.now();
  let out = '';
  const lines = batch.split('\n');
  for (let i = 0; i < lines.length; i++) {
    for (const e of lineEdits(lines[i]!, setup, now)) {
      out += `${i}\t${e.start}\t${e.end}\t${e.text}\n`;
    }
  }
  return out;
}

/**
 * What the card's page would bring up for a selection (the host's `selection` event, as JSON)
 * under the settings (the stored record, as JSON): "pill", "card", "ignored" or "unsure". The
 * desktop program asks it while the pages are away, to bring them back only for a pill or a card.
 */
function selection(settingsJson: string, eventJson: string): string {
  const read = (json: string): unknown => {
    try {
      return JSON.parse(json);
    } catch {
      return undefined;
    }
  };
  const parsed = read(eventJson);
  if (!parsed || typeof parsed !== 'object') return 'unsure';
  const event = parsed as Record<string, unknown>;
  // Settings that do not read are the defaults, as the pages take them.
  const s = cleanSettings(read(settingsJson));
  const text = typeof event['text'] === 'string' ? event['text'] : '';
  return selectionOutcome(
    s.trigger,
    { alt: event['alt'] === true, force: event['force'] === true },
    () => parse(text, parseOptions(s)),
  );
}

(globalThis as Record<string, unknown>).marlowen = { configure, read, annotate, selection };
