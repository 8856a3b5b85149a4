export declare const PAGE_BUILD: {
  bundle: boolean;
  target: string;
  minify: boolean;
  legalComments: 'none';
};
