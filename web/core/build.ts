// Build constants of the page. The version comes from the one VERSION file at the root.
export const APP_VERSION: string = __QM_VERSION__;
export const CLIENT_NAME = 'Quillmere';

// The built-in game's addresses. The production values stay in the reserved example ranges until
// the real ones exist. A test build stands in for the game by setting, at build time:
//   VITE_QM_GAME_DOMAIN  the game's domain (its subdomains count too), e.g. localhost
//   VITE_QM_GAME_IP      the game server's fixed IP address, e.g. 127.0.0.1
//   VITE_QM_GAME_WS      the whole WebSocket address, e.g. wss://localhost:8443/ws (a loopback port);
//                        without it the address is "wss://" + the domain + "/ws"
function setting(value: unknown, fallback: string): string {
  return typeof value === 'string' && value.trim() !== '' ? value.trim() : fallback;
}

export const GAME_DOMAIN: string = setting(import.meta.env.VITE_QM_GAME_DOMAIN, 'dovetide.example').toLowerCase();
export const GAME_IP: string = setting(import.meta.env.VITE_QM_GAME_IP, '192.0.2.10');
export const GAME_WS_URL: string = setting(import.meta.env.VITE_QM_GAME_WS, `wss://${GAME_DOMAIN}/ws`);
export const GAME_WEB_URL = `https://${GAME_DOMAIN}`;

// A test build may shorten the wait before the first update check (VITE_QM_UPDATE_FIRST_CHECK_MS,
// in milliseconds); without it the store keeps its own.
const firstCheck = Number(import.meta.env.VITE_QM_UPDATE_FIRST_CHECK_MS);
export const UPDATE_FIRST_CHECK_MS: number | undefined = Number.isFinite(firstCheck) && firstCheck > 0 ? firstCheck : undefined;
