// How esbuild bundles what the pages run; the page build and the benchmarks that time the
// engine as it ships share it.
export const PAGE_BUILD = {
  bundle: true,
  target: 'es2022',
  minify: true,
  legalComments: 'none',
};
