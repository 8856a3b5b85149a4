// The engine's public entry: every operation other code uses is exported from here.
export type * from './types.ts';
export * from './constants.ts';
export * from './zone.ts';
export * from './normalize.ts';
export * from './number.ts';
export * from './formats.ts';
export * from './parse.ts';
export * from './format.ts';
export * from './zone-search.ts';
