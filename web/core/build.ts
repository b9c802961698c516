// Build constants of the page. The version comes from the one VERSION file at the root.
export const APP_VERSION: string = __QM_VERSION__;
export const CLIENT_NAME = 'Quillmere';
