// A page that only installs the bridge's error reporting, for the reporting tests.
import { report } from '../../../../src/desktop/bridge.ts';
import { installErrorReporting } from '../../../../src/desktop/error-reporting.ts';

installErrorReporting();
(window as unknown as Record<string, unknown>)['report'] = report;
(window as unknown as Record<string, unknown>)['throwLater'] = () =>
  setTimeout(() => {
    throw new Error('kaboom');
  }, 0);
