// Runs inside the app's page: the page's own host calls, for timing the saved documents' road.
import { invoke } from '../../web/core/host';

(globalThis as unknown as { __qmDocumentProbe: { invoke: typeof invoke } }).__qmDocumentProbe = { invoke };
